#version 440
// A photo developing like film, in one pass: blurred by a Gaussian of
// `deviation` (in texture units per axis, transparent beyond the edge), then
// made grey by `desaturation`, dimmed by `dim` and faded to `strength`.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 deviation;
    float desaturation;
    float dim;
    float strength;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    // 9 x 9 taps 0.6 deviations apart reach 2.4 deviations out; linear
    // filtering fills between them.
    vec2 spacing = deviation * 0.6;
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int y = -4; y <= 4; ++y) {
        for (int x = -4; x <= 4; ++x) {
            vec2 o = vec2(float(x), float(y));
            float w = exp(-dot(o, o) * 0.18);
            vec2 uv = qt_TexCoord0 + o * spacing;
            vec2 inside = step(vec2(0.0), uv) * step(uv, vec2(1.0));
            sum += texture(source, uv) * (w * inside.x * inside.y);
            total += w;
        }
    }
    vec4 c = sum / total;
    vec3 rgb = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
    float grey = (rgb.r + rgb.g + rgb.b) / 3.0;
    rgb = mix(rgb, vec3(grey), desaturation);
    rgb = max(rgb - vec3(dim), vec3(0.0));
    float alpha = c.a * strength * qt_Opacity;
    fragColor = vec4(rgb * alpha, alpha);
}
