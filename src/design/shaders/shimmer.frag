#version 440

// The shimmer's band: a horizontal gradient `bandWidth` wide starting at `bandX`, shown only
// inside a rounded rectangle filling the item (the placeholder it sweeps over, whose alpha is
// `maskAlpha`). Up to eight stops; colours come premultiplied and blend as the scene graph blends
// a gradient's vertex colours. One pass over the item's own quad, nothing rendered offscreen.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 area;
    float corner;
    float maskAlpha;
    float bandX;
    float bandWidth;
    int stopCount;
    vec4 c0;
    vec4 c1;
    vec4 c2;
    vec4 c3;
    vec4 c4;
    vec4 c5;
    vec4 c6;
    vec4 c7;
    float s0;
    float s1;
    float s2;
    float s3;
    float s4;
    float s5;
    float s6;
    float s7;
};

// How far `t` is through the segment from `from` to `to`: 0 before it, 1 once past it.
float segment(float t, float from, float to)
{
    return to > from ? clamp((t - from) / (to - from), 0.0, 1.0) : step(from, t);
}

// Piecewise linear through the stops. Each stop's mix takes over fully once `t` is past its
// segment, so the segment `t` lies in decides. Without branches or a loop bounded by a uniform:
// a software rasteriser runs every path of a branch for a whole block of pixels.
vec4 gradient(float t)
{
    vec4 colour = c0;
    colour = mix(colour, c1, stopCount > 1 ? segment(t, s0, s1) : 0.0);
    colour = mix(colour, c2, stopCount > 2 ? segment(t, s1, s2) : 0.0);
    colour = mix(colour, c3, stopCount > 3 ? segment(t, s2, s3) : 0.0);
    colour = mix(colour, c4, stopCount > 4 ? segment(t, s3, s4) : 0.0);
    colour = mix(colour, c5, stopCount > 5 ? segment(t, s4, s5) : 0.0);
    colour = mix(colour, c6, stopCount > 6 ? segment(t, s5, s6) : 0.0);
    colour = mix(colour, c7, stopCount > 7 ? segment(t, s6, s7) : 0.0);
    return colour;
}

void main()
{
    vec2 p = qt_TexCoord0 * area;
    float t = (p.x - bandX) / max(bandWidth, 0.0001);
    if (stopCount <= 0 || t < 0.0 || t > 1.0) {
        fragColor = vec4(0.0);
        return;
    }
    // Coverage of the rounded rectangle, antialiased over one point as the scene graph draws it.
    vec2 halfSize = area * 0.5;
    float r = min(corner, min(halfSize.x, halfSize.y));
    vec2 q = abs(p - halfSize) - halfSize + r;
    float distance = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float coverage = clamp(0.5 - distance, 0.0, 1.0);
    fragColor = gradient(t) * (coverage * maskAlpha * qt_Opacity);
}
