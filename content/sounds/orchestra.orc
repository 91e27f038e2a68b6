; The instruments every sample score plays (content/sounds/<name>.sco). Levels inside are only rough:
; the build brings every sample to the same loudness afterwards. Every envelope starts from zero over at
; least a couple of milliseconds and ends at zero, so nothing clicks.

sr = 44100
ksmps = 10
nchnls = 1
0dbfs = 1

seed 4217 ; noise is the same on every render

giSine ftgen 1, 0, 16384, 10, 1
; A soft, hollow wave (odd harmonics falling fast): mallets and toy whistles.
giSoft ftgen 2, 0, 16384, 10, 1, 0, 0.2, 0, 0.06, 0, 0.02

; Plucked strand: Karplus-Strong string plus a short sine "p" that drops in pitch.
; p4 pitch (Hz), p5 level, p6 how far the "p" drops (ratio), p7 string share (0..1)
instr Pluck
  iDrop = p6
  aPluck pluck 1, p4, p4, 0, 1
  kBlip expseg p4 * 1.6, 0.06, p4 * 1.6 / iDrop, p3 - 0.06, p4 * 1.6 / iDrop
  aBlip poscil 1, kBlip, giSine
  aBlipEnv expseg 0.001, 0.004, 1, 0.09, 0.001, p3 - 0.094, 0.0001
  aEnv linseg 0, 0.003, 1, p3 - 0.023, 0.6, 0.02, 0
  aMix = (aPluck * p7 + aBlip * aBlipEnv * (1 - p7)) * aEnv
  out butterlp(aMix, 6000) * p5
endin

; Band of noise whose centre moves: whooshes, puffs, sucks.
; p4 start Hz, p5 middle Hz, p6 end Hz, p7 level, p8 bandwidth (share of centre), p9 share of the
; duration spent rising, p10 noise colour (0 white, 1 pink)
instr Air
  aWhite rand 1
  aPink pinkish 1, 0, 20, 0.37 ; a seed of its own: the default takes the clock
  aNoise = aWhite * (1 - p10) + aPink * p10 * 3
  kCentre expseg p4, p3 * p9, p5, p3 * (1 - p9), p6
  aBand butterbp aNoise, kCentre, kCentre * p8
  aBand butterbp aBand, kCentre, kCentre * p8 * 1.5
  aEnv linseg 0, p3 * p9, 1, p3 * (1 - p9), 0
  out aBand * aEnv * aEnv * p7
endin

; A tone that glides: boings, blips, buttons.
; p4 start Hz, p5 end Hz, p6 level, p7 attack (s), p8 vibrato rate, p9 vibrato depth (share),
; p10 wave (1 sine, 2 soft), p11 glide time (0 = whole note)
instr Tone
  iGlide = (p11 > 0 ? p11 : p3)
  kFreq expseg p4, iGlide, p5, p3 - iGlide + 0.001, p5
  kVib poscil p9, p8, giSine
  aTone poscil 1, kFreq * (1 + kVib), p10
  aEnv linseg 0, p7, 1, p3 * 0.3, 0.7, p3 - p7 - p3 * 0.3, 0
  out aTone * aEnv * p6
endin

; FM bell / mallet: bells, chimes, ice, sparkles.
; p4 pitch, p5 level, p6 modulator ratio, p7 index, p8 decay time to -60 dB (s)
instr Bell
  kIndex expseg p7, p8, p7 * 0.05
  aMod poscil p4 * p6 * kIndex, p4 * p6, giSine
  aCar poscil 1, p4 + aMod, giSine
  aEnv expseg 0.001, 0.003, 1, p8, 0.001, 0.01, 0.0001
  aFade linseg 1, p3 - 0.02, 1, 0.02, 0
  out aCar * aEnv * aFade * p5
endin

; Bright, soft brass-like FM voice for fanfares: the index follows the envelope.
; p4 pitch, p5 level
instr Horn
  aEnv linseg 0, 0.03, 1, p3 - 0.1, 0.8, 0.07, 0
  aMod poscil p4 * 2.2 * aEnv, p4, giSine
  aCar poscil 1, p4 + aMod, giSine
  out butterlp(aCar, 5000) * aEnv * p5
endin

; Crunch: quick rough noise grains through a low-pass filter (bites).
; p4 grains per second, p5 filter Hz, p6 level, p7 body pitch (Hz, a soft thump under the crunch)
instr Crunch
  aNoise rand 1
  kJitter randi p4 * 0.35, 23 ; uneven grains sound like food, even ones like a motor
  aGate poscil 0.5, p4 + kJitter, giSine
  aGate = (aGate + 0.5) ^ 3
  aCrunch butterlp aNoise * aGate, p5
  aCrunch butterhp aCrunch, 300
  kThump expseg p7 * 1.5, 0.05, p7, p3 - 0.05, p7
  aThump poscil 0.8, kThump, giSine
  aThumpEnv expseg 0.001, 0.004, 1, 0.08, 0.001, p3 - 0.084, 0.0001
  aEnv linseg 0, 0.004, 1, p3 * 0.4, 0.6, p3 * 0.6 - 0.004, 0
  out (aCrunch * aEnv + aThump * aThumpEnv) * p6
endin

; Slurp: a resonant band that wobbles upwards over bubbly noise.
; p4 low Hz, p5 high Hz, p6 wobble rate, p7 level
instr Slurp
  aNoise rand 1
  kSweep expseg p4, p3, p5
  kWobble poscil 0.35, p6, giSine
  kCentre = kSweep * (1 + kWobble)
  aWet butterbp aNoise, kCentre * 2, kCentre * 0.5
  aWet butterbp aWet, kCentre * 2, kCentre * 0.8
  aBub poscil 0.15, kCentre * 0.5, giSine
  aEnv linseg 0, 0.02, 1, p3 - 0.06, 0.8, 0.04, 0
  out butterlp(aWet + aBub, 6000) * aEnv * p7
endin

; Voice: a buzz through two formant filters, for the critters' little words.
; p4 start pitch, p5 end pitch, p6 level, p7/p8 first/second formant at the start, p9/p10 at the end,
; p11 vibrato depth
instr Voice
  kPitch expseg p4, p3, p5
  kVib poscil p11, 6, giSine
  aBuzz vco2 1, kPitch * (1 + kVib), 0
  kF1 expseg p7, p3, p9
  kF2 expseg p8, p3, p10
  aF1 reson aBuzz, kF1, 160, 1
  aF2 reson aBuzz, kF2, 220, 1
  aEnv linseg 0, 0.02, 1, p3 - 0.08, 0.8, 0.06, 0
  out butterlp(aF1 + aF2 * 0.7 + aBuzz * 0.08, 3500) * aEnv * p6
endin

; Claps and crackles: sparse random impulses through a band.
; p4 impulses per second, p5 band centre Hz, p6 level, p7 attack share
instr Crowd
  aDust dust2 1, p4
  aBand butterbp aDust, p5, p5 * 0.9
  aBand butterbp aBand, p5 * 1.3, p5
  aEnv linseg 0, p3 * p7, 1, p3 * (1 - p7), 0
  out aBand * aEnv * p6
endin

; Thud: a falling sine with a noise edge (impacts, catches, bounces).
; p4 start pitch, p5 end pitch, p6 level, p7 noise share, p8 noise filter Hz
instr Thud
  kPitch expseg p4, p3, p5
  aBody poscil 1, kPitch, giSine
  aNoise rand 1
  aNoise butterlp aNoise, p8
  aNoiseEnv expseg 0.001, 0.002, 1, 0.05, 0.001, p3 - 0.052, 0.0001
  aEnv expseg 0.001, 0.003, 1, p3 - 0.013, 0.01, 0.01, 0.0001
  out (aBody * (1 - p7) * aEnv + aNoise * p7 * aNoiseEnv) * p6
endin

; Tick: a very short resonant click (keys, ticks, switches).
; p4 resonance Hz, p5 level, p6 ring time (s)
instr Tick
  aNoise rand 1
  aBurst expseg 0.001, 0.0008, 1, 0.004, 0.001, p3 - 0.0048, 0.0001
  aRing reson aNoise * aBurst, p4, p4 * 0.05, 1
  aDecay expseg 1, p6, 0.001, p3 - p6 + 0.0001, 0.0001
  out aRing * aDecay * p5
endin
