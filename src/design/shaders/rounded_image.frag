#version 440

// An image shown inside a rounded rectangle filling the item: the texture's colour times the
// rectangle's coverage, antialiased over one point as the scene graph draws rounded rectangles.
// One pass straight from the image's texture, nothing rendered offscreen.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 area;
    float corner;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    vec2 p = qt_TexCoord0 * area;
    vec2 halfSize = area * 0.5;
    float r = min(corner, min(halfSize.x, halfSize.y));
    vec2 q = abs(p - halfSize) - halfSize + r;
    float distance = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float coverage = clamp(0.5 - distance, 0.0, 1.0);
    fragColor = texture(source, qt_TexCoord0) * (coverage * qt_Opacity);
}
