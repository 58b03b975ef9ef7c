/*
 * Converts an ARGB colour to HCT, taking hue and chroma from CAM16 and tone from L*.
 */
#include "platform/material_color/hct.h"

#include "platform/material_color/cam16.h"

namespace tavrin::color {

Hct hctFromArgb(Argb argb) {
    const Cam16 cam = cam16FromArgb(argb);
    return {cam.hue, cam.chroma, lstarFromArgb(argb)};
}

} // namespace tavrin::color
