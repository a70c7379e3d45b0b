#pragma once
// Scroll bars painted once and copied. A list of thousands of rows has a scroll bar as tall as its
// window, and its long lines (the groove's edges, the slider's of a bar as wide as the list) go through
// Qt's raster engine one pixel at a time: hundreds of pixels make a blend that the engine hands to its
// thread pool, so every paint of the bar woke the pool's threads, which cost several times the bar
// itself. A bar looks the same each time its window opens or is painted again with the slider where it
// was, so what the style painted is kept for the session and copied: a bar in a state met for the first
// time (scrolled, under the mouse, pressed) is painted by the style, one met a second time is kept.
class QAbstractScrollArea;

namespace core {

// Both scroll bars of `area` (the ones it has now) are drawn from the kept paintings. What a user sees
// is the style's pixel for pixel; where that could not be vouched for (another style than the one
// checked, another Qt, a scaled or high-density painting, a bar the style paints see-through), the
// style paints the bar each time.
void KeepScrollBarPaintings(QAbstractScrollArea* area);

}  // namespace core
