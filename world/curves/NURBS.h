#pragma once
// curve_NURBS<T>: rational B-spline with a weight per control point and an order (4, cubic, by
// default). The knots are the extended parameters, so each control point's basis function
// peaks at its own parameter; with uniform parameters, unit weights and order 4 a route starts
// exactly at its first point and ends exactly at its last. The routes of every moving unit are
// curve_NURBS<vec2>; the boat re-spaces its route by arc length (ReparameterizeByLength).

#include "world/curves/Curve.h"

template <typename T>
class curve_NURBS : public curve_ComputedBy<T, curve_NonUniformBSpline<T>, curve_NURBS<T>> {
    friend class curve_ComputedBy<T, curve_NonUniformBSpline<T>, curve_NURBS<T>>;

public:
    // Scratch size of the basis; SetOrder refuses anything above it (and below 1).
    static constexpr int kMaxOrder = 8;

    int AddPoint(const T& point, float t) override { return AddWeightedPoint(point, 1.0f, t); }
    void RemovePoint(int index) override {
        if (!this->ValidIndex(index)) {
            LogCurveRefusal(u"curve_NURBS::RemovePoint", u"index", index);
            return;
        }
        curve<T>::RemovePoint(index);
        m_weights.erase(m_weights.begin() + index);
    }
    void Clear() override {
        curve<T>::Clear();
        m_weights.clear();
    }

    virtual int GetOrder() const { return m_order; }
    virtual void SetOrder(int order) {
        if (order < 1 || order > kMaxOrder) {
            LogCurveRefusal(u"curve_NURBS::SetOrder", u"order", order);
            return;
        }
        m_order = order;
    }
    virtual int AddWeightedPoint(const T& point, float weight, float t) {
        const int i = curve<T>::AddPoint(point, t);
        m_weights.insert(m_weights.begin() + i, weight);
        return i;
    }

    float GetWeight(int i) const { return this->ValidIndex(i) ? m_weights[static_cast<size_t>(i)] : 0.0f; }

    // Re-spaces the parameters by the arc length of each span (Romberg, 17 derivative
    // evaluations a span): the first becomes 0, the last exactly total. A route of zero length
    // (or one that measures as not finite) keeps its parameters.
    void ReparameterizeByLength(float total) {
        const int n = this->GetPointCount();
        if (n < 2)
            return;
        // All points in one place: the measured length would be rounding noise only.
        bool still = true;
        for (const T& p : this->m_points)
            still = still && p == this->m_points[0];
        if (still)
            return;
        float sum = 0.0f;
        // The lengths go into the parameter array only once all are measured: measuring reads
        // the current parameters.
        std::vector<float> lengths(static_cast<size_t>(n - 1));
        for (int i = 0; i + 1 < n; ++i) {
            lengths[static_cast<size_t>(i)] = SpanLength(this->m_params[static_cast<size_t>(i)],
                                                         this->m_params[static_cast<size_t>(i + 1)]);
            sum += lengths[static_cast<size_t>(i)];
        }
        if (!(sum > 0.0f) || !std::isfinite(sum))
            return;
        this->m_params[0] = 0.0f;
        for (int i = 0; i + 1 < n; ++i)
            this->m_params[static_cast<size_t>(i + 1)] =
                this->m_params[static_cast<size_t>(i)] + lengths[static_cast<size_t>(i)] * total / sum;
        this->m_params.back() = total;
    }

    // Arc length from t0 to t1 by Romberg integration (five rows) of the derivative's length.
    float SpanLength(float t0, float t1) const {
        auto f = [this](float t) { return LengthOf(this->FirstDerivative(t)); };
        const float h = t1 - t0;
        float prev[5] = {};
        float row[5] = {};
        prev[0] = h / 2.0f * (f(t0) + f(t1));
        int pieces = 1;
        for (int i = 1; i <= 4; ++i) {
            const float hi = h / static_cast<float>(pieces);
            float sum = 0.0f;
            for (int k = 1; k <= pieces; ++k)
                sum += f(t0 + (static_cast<float>(k) - 0.5f) * hi);
            row[0] = (prev[0] + hi * sum) / 2.0f;
            float scale = 1.0f;
            for (int j = 1; j <= i; ++j) {
                scale *= 4.0f;
                row[j] = (scale * row[j - 1] - prev[j - 1]) / (scale - 1.0f);
            }
            for (int j = 0; j <= i; ++j)
                prev[j] = row[j];
            pieces *= 2;
        }
        return prev[4];
    }

private:
    static float LengthOf(const T& v) { return std::sqrt(Dot(v, v)); }

    float ExtWeight(int i) const { return this->Fetch(m_weights, i); }

    // Basis values of order k for span a at x into V[0..k-1]; V[m] belongs to the basis
    // function whose first knot is u(a - k + m + 1).
    void Basis(int k, int a, float x, float* V) const {
        if (k <= 0)
            return;
        V[k - 1] = 1.0f;
        for (int d = 1; d <= k - 1; ++d) {
            V[k - 1 - d] = 0.0f;
            for (int m = k - d; m <= k - 1; ++m) {
                const int b = a - k + m + 1;
                const float ub = this->ExtParameter(b);
                const float alpha = curve_detail::SafeRatio(x - ub, this->ExtParameter(b + d) - ub);
                V[m - 1] = V[m - 1] + (1.0f - alpha) * V[m];
                V[m] = alpha * V[m];
            }
        }
    }

    // Derivative step of order k: the k-1 lower values (order k-1, same span) in, k values out.
    // Each lower function is divided by its own knot span, so uneven spacing differentiates
    // correctly.
    void DerivativeStep(int k, int a, const float* lower, float* R) const {
        if (k <= 0)
            return;
        float L[kMaxOrder + 1] = {};
        for (int m = 1; m <= k - 1; ++m)
            L[m] = lower[m - 1];
        const float scale = static_cast<float>(k - 1);
        for (int m = 0; m <= k - 1; ++m) {
            const float left =
                curve_detail::SafeRatio(L[m], this->ExtParameter(a + m) - this->ExtParameter(a + m - k + 1));
            const float right = curve_detail::SafeRatio(L[m + 1], this->ExtParameter(a + m + 1) -
                                                                      this->ExtParameter(a + m - k + 2));
            R[m] = scale * (left - right);
        }
    }

    void FirstBasis(int k, int a, float x, float* R) const {
        if (k <= 0)
            return;
        float lower[kMaxOrder] = {};
        Basis(k - 1, a, x, lower);
        DerivativeStep(k, a, lower, R);
    }

    void SecondBasis(int k, int a, float x, float* R) const {
        if (k <= 0)
            return;
        float lower[kMaxOrder] = {};
        FirstBasis(k - 1, a, x, lower);
        DerivativeStep(k, a, lower, R);
    }

    // Two or more points, t already clamped; which: 0 point, 1 first, 2 second derivative.
    void Compute(float t, int which, T* out) const {
        const int s = this->FindSegment(t);
        const int a = s - 1;
        const int k = m_order;
        float V[kMaxOrder] = {};
        float D1[kMaxOrder] = {};
        float D2[kMaxOrder] = {};
        Basis(k, a, t, V);
        if (which >= 1)
            FirstBasis(k, a, t, D1);
        if (which >= 2)
            SecondBasis(k, a, t, D2);
        float S0 = 0.0f, S1 = 0.0f, S2 = 0.0f;
        T A0{}, A1{}, A2{};
        for (int m = 0; m < k; ++m) {
            const int j = s - k / 2 + m;
            const float w = ExtWeight(j);
            const T P = this->ExtPoint(j);
            S0 += w * V[m];
            A0 = A0 + P * (w * V[m]);
            if (which >= 1) {
                S1 += w * D1[m];
                A1 = A1 + P * (w * D1[m]);
            }
            if (which >= 2) {
                S2 += w * D2[m];
                A2 = A2 + P * (w * D2[m]);
            }
        }
        if (S0 == 0.0f)
            return; // all weights zero: no finite point
        if (which == 0) {
            *out = A0 / S0;
        } else if (which == 1) {
            *out = (A1 * S0 - A0 * S1) / (S0 * S0);
        } else {
            const T first = A1 * S0 - A0 * S1;
            const float s0sq = S0 * S0;
            *out = ((A2 * S0 - A0 * S2) * s0sq - first * (2.0f * S0 * S1)) / (s0sq * s0sq);
        }
    }

    int m_order = 4;
    std::vector<float> m_weights;
};
