#pragma once
// curve_CatmullRomSpline<T>: uniform Catmull-Rom spline (tension 1/2) through its control
// points: at t = u_i it passes through P_i. The flying sprites of the level follow these paths.

#include "world/curves/Curve.h"

template <typename T>
class curve_CatmullRomSpline : public curve_ComputedBy<T, curve_Spline<T>, curve_CatmullRomSpline<T>> {
    friend class curve_ComputedBy<T, curve_Spline<T>, curve_CatmullRomSpline<T>>;

private:
    // Two or more points, t already clamped; which: 0 point, 1 first, 2 second derivative.
    void Compute(float t, int which, T* out) const {
        const int s = this->FindSegment(t);
        const float u0 = this->ExtParameter(s - 1);
        const float delta = this->ExtParameter(s) - u0;
        const float tau = curve_detail::SafeRatio(t - u0, delta);
        const float t2 = tau * tau;
        const float t3 = t2 * tau;
        float B[4];
        if (which == 0) {
            B[0] = (-t3 + 2.0f * t2 - tau) / 2.0f;
            B[1] = (3.0f * t3 - 5.0f * t2 + 2.0f) / 2.0f;
            B[2] = (-3.0f * t3 + 4.0f * t2 + tau) / 2.0f;
            B[3] = (t3 - t2) / 2.0f;
        } else if (which == 1) {
            B[0] = -1.5f * t2 + 2.0f * tau - 0.5f;
            B[1] = 4.5f * t2 - 5.0f * tau;
            B[2] = -4.5f * t2 + 4.0f * tau + 0.5f;
            B[3] = 1.5f * t2 - tau;
        } else {
            B[0] = 2.0f - 3.0f * tau;
            B[1] = 9.0f * tau - 5.0f;
            B[2] = 4.0f - 9.0f * tau;
            B[3] = 3.0f * tau - 1.0f;
        }
        T sum{};
        for (int i = 0; i < 4; ++i)
            sum = sum + this->ExtPoint(s - 2 + i) * B[i];
        if (which == 0) {
            *out = sum;
            return;
        }
        // A span of zero length has no finite slope: the zero vector.
        if (delta == 0.0f)
            return;
        *out = which == 1 ? sum / delta : sum / (delta * delta);
    }
};
