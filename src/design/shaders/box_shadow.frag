#version 440

// One drop shadow of a rounded rectangle: the rectangle's silhouette blurred by a Gaussian of
// deviation `deviation` cut off at `reach` points, in the colour `tint` (colours come
// premultiplied, as the scene graph hands them over), as dense as the casting surface is opaque
// (`surfaceAlpha`): a translucent surface casts a lighter shadow, a clear one none. Computed from
// the closed form of the blur, so it needs neither an offscreen copy of the content nor a blur
// pass: across a row the blurred coverage is a difference of error functions; down the column it
// is summed over a few bands.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 tint;
    float surfaceAlpha;
    vec2 area;      // the shadow item's size in points
    vec4 shape;     // the rectangle inside it: x, y, width, height
    float corner;   // its corner radius
    float deviation;
    float reach;
};

const int bands = 12;

// Abramowitz and Stegun 7.1.27: within 5e-4, well under a step of an 8-bit channel.
float erfApprox(float x)
{
    float a = abs(x);
    float t = 1.0 + (0.278393 + (0.230389 + 0.078108 * (a * a)) * a) * a;
    t *= t;
    return sign(x) * (1.0 - 1.0 / (t * t));
}

// The blur's cumulative weight up to `d`: 0 below -reach, 1 above reach.
float cumulative(float d)
{
    float scale = 0.70710678 / deviation;
    float limit = erfApprox(reach * scale);
    return 0.5 + 0.5 * erfApprox(clamp(d, -reach, reach) * scale) / limit;
}

// Blurred coverage along a row `dy` from the rectangle's centre, at `dx` from it.
float rowCoverage(float dx, float dy, vec2 halfSize, float r)
{
    if (abs(dy) >= halfSize.y)
        return 0.0;
    float inner = min(halfSize.y - r - abs(dy), 0.0);
    float halfWidth = halfSize.x - r + sqrt(max(0.0, r * r - inner * inner));
    return cumulative(dx + halfWidth) - cumulative(dx - halfWidth);
}

void main()
{
    vec2 halfSize = shape.zw * 0.5;
    vec2 p = qt_TexCoord0 * area - (shape.xy + halfSize);
    float r = min(corner, min(halfSize.x, halfSize.y));

    // Sum the rows within reach above and below, each weighted by the blur's mass over its band.
    float low = max(-reach, p.y - halfSize.y);
    float high = min(reach, p.y + halfSize.y);
    float coverage = 0.0;
    if (high > low) {
        float step = (high - low) / float(bands);
        float below = cumulative(low);
        for (int i = 0; i < bands; ++i) {
            float offset = low + step * (float(i) + 0.5);
            float above = cumulative(low + step * float(i + 1));
            coverage += rowCoverage(p.x, p.y - offset, halfSize, r) * (above - below);
            below = above;
        }
    }
    fragColor = tint * (coverage * surfaceAlpha * qt_Opacity);
}
