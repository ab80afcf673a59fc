// The 13 sounds, synthesised: noise and oscillators through simple filters, then
// written as 16-bit mono PCM with raylib's ExportWave. How the game plays them
// shapes them: the strike is played 0.9 to 2.9 times faster, so it is pitched
// low; the slow-time pair is played at 5 % volume and half or a third of its
// speed, so both are bright, dense and loud.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "assets.h"

namespace {
constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

using Buf = std::vector<double>;

Buf silence(double seconds) { return Buf(size_t(seconds * kRate), 0.0); }

// Transposed direct form II biquad, coefficients after the usual cookbook.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    double run(double x)
    {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    void set(int kind, double freq, double q)  // 0 low-pass, 1 band-pass, 2 high-pass
    {
        freq = std::clamp(freq, 10.0, kRate * 0.45);
        double w = kTau * freq / kRate, c = std::cos(w), a = std::sin(w) / (2 * q);
        double n0, n1, n2;
        if (kind == 0) n0 = (1 - c) / 2, n1 = 1 - c, n2 = (1 - c) / 2;
        else if (kind == 1) n0 = a, n1 = 0, n2 = -a;
        else n0 = (1 + c) / 2, n1 = -(1 + c), n2 = (1 + c) / 2;
        double d0 = 1 + a;
        b0 = n0 / d0, b1 = n1 / d0, b2 = n2 / d0, a1 = -2 * c / d0, a2 = (1 - a) / d0;
    }
};

double env(double t, double attack, double decay_tau)
{
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay_tau);
}

void normalise(Buf& b, double peak)
{
    double m = 1e-9;
    for (double v : b) m = std::max(m, std::fabs(v));
    for (double& v : b) v *= peak / m;
}

void fade_ends(Buf& b, double in_s, double out_s)
{
    size_t ni = size_t(in_s * kRate), no = size_t(out_s * kRate);
    for (size_t i = 0; i < ni && i < b.size(); i++) b[i] *= double(i) / ni;
    for (size_t i = 0; i < no && i < b.size(); i++) b[b.size() - 1 - i] *= double(i) / no;
}

void save(const Buf& b, const std::string& path)
{
    std::vector<short> pcm(b.size());
    for (size_t i = 0; i < b.size(); i++) pcm[i] = short(std::lround(std::clamp(b[i], -1.0, 1.0) * 32767));
    Wave w{};
    w.sampleCount = unsigned(pcm.size());
    w.sampleRate = kRate;
    w.sampleSize = 16;
    w.channels = 1;
    w.data = pcm.data();
    if (!ExportWave(w, path.c_str())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    // The dr_wav inside raylib 3.5 writes a RIFF size 8 bytes short; raylib reads
    // past it, stricter readers cut the last samples. Put the right size in.
    FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f || std::fseek(f, 0, SEEK_END) != 0) {
        std::fprintf(stderr, "cannot fix %s\n", path.c_str());
        std::exit(1);
    }
    long size = std::ftell(f) - 8;
    unsigned char le[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
    std::fseek(f, 4, SEEK_SET);
    std::fwrite(le, 1, 4, f);
    std::fclose(f);
}

double noise(Rng& r) { return r.unit() * 2 - 1; }

Buf strike()
{
    Rng rng(1);
    Buf b = silence(1.6);
    Biquad crack, boom, boom2;
    crack.set(1, 1800, 0.7);
    boom.set(0, 260, 0.9);
    boom2.set(0, 120, 0.8);
    double lfo_phase = 0, rumble = 0;
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / kRate;
        double n = noise(rng);
        double c = crack.run(n) * env(t, 0.001, 0.035) * 2.2;
        // the rolling rumble: low noise whose loudness wanders
        lfo_phase += kTau * (3 + 2 * std::sin(t * 5)) / kRate;
        rumble = boom.run(boom2.run(n) * 3 + n * 0.3);
        double roll = 0.65 + 0.35 * std::sin(lfo_phase);
        double r = rumble * env(t, 0.01, 0.45) * roll * 3.0;
        double thump = std::sin(kTau * (48 + 30 * std::exp(-t * 12)) * t) * env(t, 0.003, 0.25) * 0.9;
        b[i] = c + r + thump;
    }
    for (double& v : b) v = std::tanh(v * 1.4);
    fade_ends(b, 0.0005, 0.2);
    normalise(b, 0.95);
    return b;
}

Buf whoosh()
{
    Rng rng(2);
    Buf b = silence(1.7);
    Biquad band, band2, low;
    low.set(0, 160, 0.7);
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / kRate, u = t / 1.7;
        double centre = 300 + 900 * std::sin(u * 3.14159) + 120 * std::sin(t * 9);
        band.set(1, centre, 2.2);
        band2.set(1, centre * 1.9, 3.0);
        double n = noise(rng);
        double level = std::sin(std::min(1.0, u * 1.25) * 3.14159 * 0.5 + 0.0) * std::pow(1 - u, 0.6);
        b[i] = (band.run(n) * 1.4 + band2.run(n) * 0.6 + low.run(n) * 1.2) * level;
    }
    fade_ends(b, 0.01, 0.15);
    normalise(b, 0.9);
    return b;
}

Buf tone(double seconds, const std::vector<std::pair<double, double>>& partials, double f0, double f1, double decay)
{
    Buf b = silence(seconds);
    double phase = 0;
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / kRate, f = f0 + (f1 - f0) * (t / seconds);
        phase += kTau * f / kRate;
        double s = 0;
        for (auto [mul, amp] : partials) s += amp * std::sin(phase * mul);
        b[i] = s * env(t, 0.004, decay);
    }
    fade_ends(b, 0.002, 0.01);
    return b;
}

Buf beep()
{
    Buf b = tone(0.13, {{1, 1.0}, {3, 0.3}, {5, 0.12}}, 1046, 1046, 0.2);
    normalise(b, 0.9);
    return b;
}

Buf chime()
{
    Buf a = tone(0.5, {{1, 1}, {2, 0.3}, {4.2, 0.1}}, 784, 784, 0.15);
    Buf b = tone(0.5, {{1, 1}, {2, 0.3}, {4.2, 0.1}}, 1175, 1175, 0.18);
    Buf out = silence(0.62);
    for (size_t i = 0; i < a.size(); i++) out[i] += a[i];
    size_t off = size_t(0.1 * kRate);
    for (size_t i = 0; i < b.size() && off + i < out.size(); i++) out[off + i] += b[i];
    normalise(out, 0.8);
    return out;
}

// A cartoon cry: a buzzy glottal pulse through two vowel formants, with a pitch
// contour and a vowel that may glide.
struct Yelp {
    double seconds, p0, p1, p2;         // pitch at start, peak (at 30 %), end
    double f1a, f2a, f1b, f2b;          // formants at start and end
    double breath;
};

Buf yelp(const Yelp& y, uint64_t seed)
{
    Rng rng(seed);
    Buf b = silence(y.seconds);
    Biquad fa, fb, hp;
    hp.set(2, 90, 0.7);
    double phase = 0;
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / kRate, u = t / y.seconds;
        double p = u < 0.3 ? y.p0 + (y.p1 - y.p0) * (u / 0.3) : y.p1 + (y.p2 - y.p1) * ((u - 0.3) / 0.7);
        p *= 1 + 0.03 * std::sin(kTau * 7 * t);
        phase += p / kRate;
        phase -= std::floor(phase);
        double src = (1 - 2 * phase) * 0.8 + noise(rng) * y.breath;  // falling saw plus breath
        fa.set(1, y.f1a + (y.f1b - y.f1a) * u, 5);
        fb.set(1, y.f2a + (y.f2b - y.f2a) * u, 7);
        double v = fa.run(src) * 1.0 + fb.run(src) * 0.55;
        double e = std::min(1.0, t / 0.02) * std::pow(std::max(0.0, 1 - u), 0.7);
        b[i] = hp.run(v) * e;
    }
    for (double& v : b) v = std::tanh(v * 3);
    fade_ends(b, 0.003, 0.03);
    normalise(b, 0.9);
    return b;
}

// Bright sweeps for slow time: a stack of detuned saws with a shimmer on top,
// pushed into soft clipping so they stay full at 5 % volume.
Buf sweep(double f0, double f1, double seconds, uint64_t seed)
{
    Rng rng(seed);
    Buf b = silence(seconds);
    const double detune[] = {1.0, 1.007, 0.993, 2.0, 1.5};
    const double amps[] = {1.0, 0.8, 0.8, 0.5, 0.35};
    double ph[5] = {0, 0.3, 0.6, 0.1, 0.8};
    Biquad tilt;
    tilt.set(2, 300, 0.7);
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / kRate, u = t / seconds;
        double f = f0 * std::pow(f1 / f0, u);
        double s = 0;
        for (int k = 0; k < 5; k++) {
            ph[k] += f * detune[k] / kRate;
            ph[k] -= std::floor(ph[k]);
            s += amps[k] * (2 * ph[k] - 1);
        }
        s += 0.25 * std::sin(kTau * f * 4 * t) * (0.5 + 0.5 * std::sin(kTau * 11 * t));
        s += noise(rng) * 0.03;
        double e = std::min(1.0, t / 0.03) * (u > 0.8 ? (1 - u) / 0.2 : 1.0);
        b[i] = std::tanh(tilt.run(s) * 1.6) * e;
    }
    fade_ends(b, 0.003, 0.02);
    normalise(b, 0.97);
    return b;
}

Buf blip(double f0, double f1)
{
    Buf b = tone(0.09, {{1, 1}, {2, 0.25}, {3, 0.35}}, f0, f1, 0.06);
    normalise(b, 0.85);
    return b;
}

Buf fanfare()
{
    const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
    Buf out = silence(0.5);
    for (int k = 0; k < 4; k++) {
        Buf n = tone(k == 3 ? 0.3 : 0.12, {{1, 1}, {2, 0.3}, {3, 0.25}}, notes[k], notes[k], k == 3 ? 0.12 : 0.06);
        size_t off = size_t(k * 0.06 * kRate);
        for (size_t i = 0; i < n.size() && off + i < out.size(); i++) out[off + i] += n[i];
    }
    fade_ends(out, 0.002, 0.05);
    normalise(out, 0.85);
    return out;
}
}  // namespace

void make_sounds(const std::string& sfx)
{
    auto path = [&](int n) {
        char name[16];
        std::snprintf(name, sizeof name, "/%03d.wav", n);
        return sfx + name;
    };
    save(strike(), path(1));
    save(whoosh(), path(2));
    save(beep(), path(3));
    save(chime(), path(4));
    // five different cries: "ow", "ah", "eek", "oof", "yow"
    const Yelp yelps[5] = {
        {0.42, 320, 470, 230, 520, 900, 480, 820, 0.05},
        {0.38, 380, 520, 300, 820, 1250, 760, 1150, 0.06},
        {0.30, 650, 980, 720, 320, 2400, 300, 2300, 0.04},
        {0.26, 210, 180, 120, 380, 760, 340, 700, 0.12},
        {0.48, 420, 600, 330, 300, 2200, 760, 1150, 0.05},
    };
    for (int k = 0; k < 5; k++) save(yelp(yelps[k], 10 + k), path(5 + k));
    save(sweep(700, 2600, 0.55, 20), path(10));
    save(sweep(2600, 800, 0.6, 21), path(11));
    save(blip(880, 1320), path(12));
    save(fanfare(), path(13));
}
