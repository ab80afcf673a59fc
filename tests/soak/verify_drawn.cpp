// For vextorm-verify-drawn: the headless platform's answer turned round (--wrap),
// so the verifier sorts and draws the depth-ordered pass as a shown game does.
extern "C" bool __wrap__Z17vid_shows_nothingv() { return false; }
