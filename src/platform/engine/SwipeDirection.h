#pragma once

// A horizontal swipe or arrow key, named after the page move it asks for: Left moves on to the
// next page (the finger went left), Right back to the previous one.
enum class SwipeDirection { Left, Right };
