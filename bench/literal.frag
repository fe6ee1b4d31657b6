// The benchmark's baseline: the fractal's steps transcribed literally, one
// loop carrying the three decayed sums side by side and inverting through
// branches, as the program shipped before it was tuned for speed.
#ifdef GL_ES
precision mediump float;
#endif

uniform vec2 resolution;
uniform float time;

const int l = 120;

float fold(float x)
{
    return mod(x, 2.0) > 1.0 ? 1.0 - fract(x) : fract(x);
}

void main()
{
    vec2 v = (gl_FragCoord.xy - resolution / 2.0) / min(resolution.y, resolution.x) * 30.0;
    vec2 vv = v;

    float ft = time + 360.1;
    float tm = ft * 0.1;
    float tm2 = ft * 0.3;

    vec2 mspt = (vec2(
        sin(tm) + cos(tm * 0.2) + sin(tm * 0.5) + cos(tm * -0.4) + sin(tm * 1.3),
        cos(tm) + sin(tm * 0.1) + cos(tm * 0.8) + sin(tm * -1.1) + cos(tm * 1.5)
    ) + 1.0) * 0.35;

    float a = (1.0 - mspt.x) * 0.5;
    float C = cos(tm2 * 0.03 + a * 0.01) * 1.1;
    float S = sin(tm2 * 0.033 + a * 0.23) * 1.1;
    float C2 = cos(tm2 * 0.024 + a * 0.23) * 3.1;
    float S2 = sin(tm2 * 0.03 + a * 0.01) * 3.3;
    vec2 xa = vec2(C, -S);
    vec2 ya = vec2(S, C);
    vec2 xa2 = vec2(C2, -S2);
    vec2 ya2 = vec2(S2, C2);
    vec2 shift = vec2(0.033, 0.14);
    vec2 shift2 = vec2(-0.023, -0.22);
    float Z = 0.4 + mspt.y * 0.3;
    float m = 0.99 + sin(time * 0.03) * 0.003;

    float R = 0.0;
    float RR = 0.0;
    float RRR = 0.0;
    for (int i = 0; i < l; i++) {
        float r = dot(v, v);
        float r2 = dot(vv, vv);
        if (r > 1.0) {
            r = 1.0 / r;
            v = v * r;
        }
        if (r2 > 1.0) {
            r2 = 1.0 / r2;
            vv = vv * r2;
        }
        R = (R * m + r) * m + r2;
        if (i < l - 1) {
            RR = (RR * m + r) * m + r2;
            if (i < l - 2) {
                RRR = (RRR * m + r) * m + r2;
            }
        }
        v = vec2(dot(v, xa), dot(v, ya)) * Z + shift;
        vv = vec2(dot(vv, xa2), dot(vv, ya2)) * Z + shift2;
    }

    gl_FragColor = vec4(fold(RRR), fold(RR), fold(R), 1.0);
}
