#pragma once

// Play time advances only with scene frames (it pauses with the app). Timed waits and tweens end
// on the first frame on which the play time counted since they began is within this tolerance of
// their length or past it. The tolerance absorbs the rounding of summed frame times: thirty
// frames of 1/60 s end a 0.5 s wait on the thirtieth frame, not the thirty-first.
inline constexpr double kPlayTimeTolerance = 1e-6;
