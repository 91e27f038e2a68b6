// The frame counter belongs to the lowest layer that reads it; the scene holds it while no layer
// below does (the resource layer's counter replaces this file when the two meet).
unsigned GFrameNr = 0;
