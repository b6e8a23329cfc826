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

vec4 stopColor(int i)
{
    return i == 0 ? c0 : i == 1 ? c1 : i == 2 ? c2 : i == 3 ? c3
         : i == 4 ? c4 : i == 5 ? c5 : i == 6 ? c6 : c7;
}

float stopPosition(int i)
{
    return i == 0 ? s0 : i == 1 ? s1 : i == 2 ? s2 : i == 3 ? s3
         : i == 4 ? s4 : i == 5 ? s5 : i == 6 ? s6 : s7;
}

vec4 gradient(float t)
{
    vec4 colour = stopColor(0);
    if (t <= stopPosition(0))
        return colour;
    for (int i = 1; i < stopCount; ++i) {
        float from = stopPosition(i - 1);
        float to = stopPosition(i);
        if (t <= to)
            return mix(stopColor(i - 1), stopColor(i), to > from ? (t - from) / (to - from) : 1.0);
        colour = stopColor(i);
    }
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
