// The upscaler's constant block and the reversible tone curve its passes accumulate in (so one
// bright sample cannot dominate a pixel's history). FSR_FP16 lets the driver use half precision.
#ifdef FSR_FP16
precision mediump float;
#endif

layout(set = 2, binding = 0, std140) uniform Upscaler {
    ivec2 render_size;
    ivec2 display_size;
    vec2 jitter;        // render pixels
    vec2 motion_scale;  // motion vector times this: the UV offset to the previous frame
    float pre_exposure;
    float reset;
    float frame_time_ms;
    float history_cap;
    float debug;
} u;

vec3 tonemap(vec3 c) { return c / (1.0 + max(max(c.r, c.g), c.b)); }
vec3 untonemap(vec3 t) { return t / max(1.0 - max(max(t.r, t.g), t.b), 1e-4); }
