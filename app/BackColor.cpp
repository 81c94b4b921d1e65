/*
 * Sets the middle layer's colour on the renderer first, then clears the target with the holder's
 * colour; without a renderer or device, nothing is cleared.
 */
#include "app/BackColor.h"

#include "app/Middle.h"

#include "engine/render/Render.h"

void ClearToBackColor(const cMiddle& middle) {
    cRender* render = GetRender();
    if (!render)
        return;
    render->SetClearColor(middle.backColor[0], middle.backColor[1], middle.backColor[2], 1.0f);
    const DeviceHolder& holder = render->Holder();
    if (holder.device)
        holder.device->Clear(0, nullptr, D3DCLEAR_TARGET, holder.clearColour, 1.0f, holder.clearStencil);
}
