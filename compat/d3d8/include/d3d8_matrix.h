#pragma once
// Matrix arithmetic on D3DMATRIX, for the stand-in's own transforms and for the renderer above
// it. Row vectors, Direct3D convention: p' = p x M, the translation in the fourth row.

#include <d3d8.h>

inline D3DMATRIX IdentityMatrix() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// The product a x b: a's transform first, then b's.
inline D3DMATRIX MultiplyMatrix(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a.m[i][k] * b.m[k][j];
            }
            r.m[i][j] = sum;
        }
    }
    return r;
}
