// A live particle's colour: set from its type's colour mode once at birth and again on every
// update of its system.
//
// LEAST(motion) until particles land: the particle holds the fields its colour needs (age, life,
// colour mode and parameters, colour); the particle code makes, moves and draws particles.
#pragma once

#include <cstdint>

struct CParticle {
    int32_t age = 0;        // steps lived: 0 at birth, one more per update; it dies at its life
    int32_t life = 0;       // drawn at birth from its type's life range
    int32_t colourMode = 0; // its type's at birth: 0 one colour .. 5 random mix (particle_tables.h)
    // Its type's at birth: the colours of modes 0 to 2 and 5 in 1 to 3; for modes 3 (RGB) and 4
    // (HSV) the minimum and maximum of each channel, 0 to 255, in 1 and 2, 3 and 4, 5 and 6.
    int32_t colourParam[6] = {};
    int32_t colour = 0; // red in the low byte, then green and blue

    // Updating (age and life above 0): mode 0 the first colour, mode 1 the mix of the first two by
    // age / life, mode 2 the first two over the first half of the life and the last two over the
    // second; other modes keep the colour. At birth (age or life 0 or less): modes 0 to 2 the first
    // colour; 3 a random channel in each range (the low 8 bits kept); 4 a random hue, saturation and
    // value in their ranges (clamped to 0 to 255); 5 a random mix of the first two; a mode above 5
    // keeps the colour. Random draws come in channel order, and none for an empty range.
    void ComputeColour();
};

// A random number in a range by distribution kind: with 0 (uniform) lo when hi - lo <= 0, drawing
// nothing, else Random_Real(1) x (hi - lo) + lo in double precision rounded to single precision.
// LEAST(motion): kinds 1 and 2 (the other distributions) come with particles and draw as kind 0.
float Particle_RandomRange(float lo, float hi, int32_t kind);
