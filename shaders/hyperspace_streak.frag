#version 450
// Streaks are added over the sky, a cool white bright enough to bloom.
layout(location = 0) in vec4 v_color;
layout(location = 0) out vec4 o_color;

void main() { o_color = v_color * vec4(1.6, 1.8, 2.4, 1.0); }
