#pragma once
// The curve family: control points, each with a parameter, evaluated (and differentiated) at a
// parameter t. Routes of moving units are curve_NURBS<vec2>, flying sprites follow
// curve_CatmullRomSpline<vec2>; this header holds the base classes.
//
// curve<T> is the piecewise-constant base: the control point of the segment t falls in.
// curve_Spline<T> adds the end mode (0 extrapolate, 1 clamp, 2 closed) and the extended fetches
// that give spans at the ends their neighbours.
//
// Contract shared by the family:
// - Parameters are kept non-decreasing; a point goes in before the first parameter >= its own.
// - Evaluation allocates nothing and never reads outside the arrays, whatever t is. An empty
//   curve evaluates to the zero vector and is finished everywhere.
// - A span between equal parameters divides 0 by 0; such terms count as 0, so no result is NaN
//   (for finite t and points).
// - Curves are plain values: copying one copies its arrays. Not thread-safe (the segment cache
//   changes on every lookup).
// T needs T{} as zero, T + T, T - T, T * float, T / float, T == T and Dot(T, T).

#include <cmath>
#include <cstddef>
#include <vector>

// Logs a refused curve operation (the index or value that was refused).
void LogCurveRefusal(const char16_t* sender, const char16_t* what, int value);

namespace curve_detail {

// a / b, or 0 when b is 0 (an empty span contributes nothing).
inline float SafeRatio(float a, float b) {
    return b == 0.0f ? 0.0f : a / b;
}

// Floor division and non-negative remainder.
inline int FloorDiv(int i, int n) {
    int q = i / n;
    if ((i % n != 0) && ((i < 0) != (n < 0)))
        --q;
    return q;
}
inline int FloorMod(int i, int n) {
    return i - FloorDiv(i, n) * n;
}

} // namespace curve_detail

template <typename T> class curve {
public:
    curve() = default;
    virtual ~curve() = default;
    curve(const curve&) = default;
    curve& operator=(const curve&) = default;

    // Inserts the point with parameter t at FindSegment(t) and answers that index.
    virtual int AddPoint(const T& point, float t) {
        // Routes are built in parameter order: a point past the last one goes on the end.
        if (m_params.empty() || m_params.back() < t) {
            m_params.push_back(t);
            m_points.push_back(point);
            return GetPointCount() - 1;
        }
        const int i = FindSegment(t);
        m_params.insert(m_params.begin() + i, t);
        m_points.insert(m_points.begin() + i, point);
        return i;
    }
    // Removes the point at index (0 .. n-1); any other index is refused with a warning.
    virtual void RemovePoint(int index) {
        if (!ValidIndex(index)) {
            LogCurveRefusal(u"curve::RemovePoint", u"index", index);
            return;
        }
        m_params.erase(m_params.begin() + index);
        m_points.erase(m_points.begin() + index);
    }
    virtual void Clear() {
        m_params.clear();
        m_points.clear();
        m_cached = -1;
    }
    // The control point of segment FindSegment(t); the last point past the end.
    virtual T Evaluate(float t) const {
        const int n = GetPointCount();
        if (n == 0)
            return T{};
        const int s = FindSegment(t);
        return m_points[static_cast<size_t>(s < n ? s : n - 1)];
    }
    virtual T FirstDerivative(float) const { return T{}; }
    virtual T SecondDerivative(float) const { return T{}; }
    // t at or past the last parameter (always, for an empty curve).
    virtual bool IsFinished(float t) const { return m_params.empty() || t >= m_params.back(); }

    // Index of the first parameter >= t, or n when t is above the last one (0 when empty).
    // The last answer is kept, so a slowly growing t is answered from that segment or the next
    // without a search.
    int FindSegment(float t) const {
        const int n = GetPointCount();
        if (n == 0)
            return 0;
        const int g = m_cached;
        if (g >= 0 && g <= n) {
            if (g == 0 && t <= m_params[0])
                return 0;
            if (g == n && m_params[static_cast<size_t>(n - 1)] < t)
                return n;
            if (g >= 1 && g < n && m_params[static_cast<size_t>(g - 1)] < t &&
                t <= m_params[static_cast<size_t>(g)])
                return g;
            if (g < n && m_params[static_cast<size_t>(g)] < t &&
                (g + 1 == n || t <= m_params[static_cast<size_t>(g + 1)])) {
                m_cached = g + 1;
                return g + 1;
            }
        }
        int lo = 0;
        int size = n;
        bool success = false;
        int half = 0;
        do {
            half = size / 2;
            const int mid = lo + half;
            const float u = m_params[static_cast<size_t>(mid)];
            if (u == t)
                return mid;
            size -= half;
            success = u < t;
            if (success)
                lo = mid;
        } while (half != 0);
        m_cached = success ? lo + 1 : lo;
        return m_cached;
    }

    // Parameter i becomes total x i / (n - 1) in single precision; a single point gets 0.
    void SetUniformParameters(float total) {
        const int n = GetPointCount();
        if (n == 1) {
            m_params[0] = 0.0f;
            return;
        }
        for (int i = 0; i < n; ++i)
            m_params[static_cast<size_t>(i)] = total * static_cast<float>(i) / static_cast<float>(n - 1);
    }

    int GetPointCount() const { return static_cast<int>(m_points.size()); }
    // Point and parameter by index; the zero value for an index out of range.
    T GetPoint(int i) const { return ValidIndex(i) ? m_points[static_cast<size_t>(i)] : T{}; }
    float GetParameter(int i) const { return ValidIndex(i) ? m_params[static_cast<size_t>(i)] : 0.0f; }
    // The last parameter, 0 for an empty curve.
    float GetLastParameter() const { return m_params.empty() ? 0.0f : m_params.back(); }

protected:
    bool ValidIndex(int i) const { return i >= 0 && i < GetPointCount(); }

    std::vector<float> m_params;
    std::vector<T> m_points;
    mutable int m_cached = -1;
};

template <typename T> class curve_Spline : public curve<T> {
public:
    enum eEndMode : int { Extrapolate = 0, Clamp = 1, Closed = 2 };

    // Never finished in closed mode.
    bool IsFinished(float t) const override { return m_endMode != Closed && curve<T>::IsFinished(t); }

    virtual void SetEndMode(int mode) { m_endMode = mode; }
    virtual int GetEndMode() const { return m_endMode; }
    // Parameter span of the closing segment from the last point back to the first.
    virtual void SetLoopParameter(float span) { m_loop = span; }
    virtual float GetLoopParameter() const { return m_endMode == Closed ? m_loop : 0.0f; }

protected:
    // In clamp mode t is kept within the first and last parameters.
    float ClampParameter(float t) const {
        if (m_endMode != Clamp || this->m_params.empty())
            return t;
        if (t < this->m_params.front())
            return this->m_params.front();
        if (t > this->m_params.back())
            return this->m_params.back();
        return t;
    }

    // Extended fetches at any index; need at least one point (two for the linear continuation
    // outside the closed mode, which the evaluations guarantee).
    float ExtParameter(int i) const {
        const std::vector<float>& u = this->m_params;
        const int n = static_cast<int>(u.size());
        if (n == 0)
            return 0.0f;
        if (i >= 0 && i < n)
            return u[static_cast<size_t>(i)];
        if (m_endMode == Closed) {
            const int q = curve_detail::FloorDiv(i, n);
            const int r = curve_detail::FloorMod(i, n);
            return u[static_cast<size_t>(r)] + static_cast<float>(q) * (u.back() + m_loop);
        }
        return Continue(u, i);
    }
    T ExtPoint(int i) const { return Fetch(this->m_points, i); }

    template <typename V> V Fetch(const std::vector<V>& a, int i) const {
        const int n = static_cast<int>(a.size());
        if (n == 0)
            return V{};
        if (i >= 0 && i < n)
            return a[static_cast<size_t>(i)];
        if (m_endMode == Closed)
            return a[static_cast<size_t>(curve_detail::FloorMod(i, n))];
        return Continue(a, i);
    }

    // Linear continuation of the first two (below 0) or last two (above n-1) entries.
    template <typename V> static V Continue(const std::vector<V>& a, int i) {
        const int n = static_cast<int>(a.size());
        if (n == 0)
            return V{};
        if (n < 2)
            return a[0];
        if (i < 0)
            return a[0] + (a[1] - a[0]) * static_cast<float>(i);
        const V& last = a[static_cast<size_t>(n - 1)];
        return last + (last - a[static_cast<size_t>(n - 2)]) * static_cast<float>(i - n + 1);
    }

    int m_endMode = Extrapolate;
    float m_loop = 0.0f;
};

// The three evaluations of a spline class that computes them in one routine,
// Derived::Compute (t, which: 0 point, 1 first derivative, 2 second derivative, out). What every
// spline shares is done here: an empty curve gives the zero vector, a single point is the
// point with zero derivatives, and in clamp mode t is clamped; Compute sees two or more points
// and an out value that starts as the zero vector.
template <typename T, typename Base, typename Derived> class curve_ComputedBy : public Base {
public:
    T Evaluate(float t) const override { return Run(t, 0); }
    T FirstDerivative(float t) const override { return Run(t, 1); }
    T SecondDerivative(float t) const override { return Run(t, 2); }

private:
    T Run(float t, int which) const {
        T result{};
        const int n = this->GetPointCount();
        if (n == 1 && which == 0)
            result = this->m_points[0];
        if (n >= 2)
            static_cast<const Derived*>(this)->Compute(this->ClampParameter(t), which, &result);
        return result;
    }
};

// Intermediate classes of the family; they add neither data nor operations.
template <typename T> class curve_BSpline : public curve_Spline<T> {};
template <typename T> class curve_NonUniformBSpline : public curve_BSpline<T> {};
