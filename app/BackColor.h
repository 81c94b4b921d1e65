#pragma once
// The plain background of the splash and loading scenes: the middle layer's clear colour with
// alpha 1, cleared over the whole render target.

class cMiddle;

void ClearToBackColor(const cMiddle& middle);
