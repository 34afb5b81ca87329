#!/usr/bin/python3
"""Frame intervals of atlas pages while a scripted pan crosses them, in
Debian's headless Chromium (selenium), with the frame-rate limit off so that
a light frame is not rounded up to the display's 16.7 ms.

    page_pan.py PAGE...

Each page is opened at its opening zoom; then every animation frame pans the
view sideways by one wheel step of STEP screen pixels (a brisk touchpad
swipe; the same gesture on every page), from the panel's left end towards
its right end, turning back at each end, for at least FRAMES frames and at
least until it has crossed the panel once. The pan is cut into ROUNDS parts
and the pages take turns part by part, each part starting where the one
before it ended, so that a slow spell of a shared machine falls on all the
pages alike. All that is done in LAUNCHES browsers, one after the other, and
their frames pooled: from one launch to the next both pages' medians move
by up to a third together (where the browser's memory and threads land),
and one launch would carry that into the figures. Prints one line per page:
"PAGE median_ms frames distance_px", over all its parts and launches.
"""
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from headless_chromium import chromium, open_page  # noqa: E402

FRAMES = 1200
STEP = 100
ROUNDS = 6
LAUNCHES = 3
WARM = 30

# Pans by wheel events sent to the view, one a frame, arguments[1] screen
# pixels each: the whole pan is arguments[0] frames and, when arguments[2] is
# true, long enough to cross the panel once at the opening zoom; this call
# runs its part arguments[3] of arguments[4], first moving at once to where
# that part starts. Resolves with the intervals between frames and the
# distance covered.
PAN = r'''
const done = arguments[arguments.length - 1], step = arguments[1];
const part = arguments[3], parts = arguments[4];
const view = document.getElementById('view');
const panel = JSON.parse(document.getElementById('atlas-data').textContent).size[0];
const k = d3.zoomTransform(view).k;
const total = arguments[2] ? Math.max(arguments[0], Math.ceil((panel * k - view.clientWidth) / step) + 1)
                           : arguments[0];
const frames = Math.ceil(total / parts);
let dir = 1, last = null, n = 0, covered = 0;
const intervals = [];
function pan() {
    const before = d3.zoomTransform(view).x;
    view.dispatchEvent(new WheelEvent('wheel', {deltaX: dir * step, deltaMode: 0, bubbles: true,
                                                cancelable: true}));
    const moved = Math.abs(d3.zoomTransform(view).x - before);
    if (moved < step / 2)
        dir = -dir;
    return moved;
}
for (let i = 0; i < part * frames; ++i)
    pan();
function frame(now) {
    if (last !== null)
        intervals.push(now - last);
    last = now;
    if (n++ >= frames) {
        done([intervals, covered]);
        return;
    }
    covered += pan();
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
'''


def pan_in_one_browser(pages, intervals, covered):
    with chromium(script_timeout=300) as driver:
        for part in range(ROUNDS):
            for page in pages:
                open_page(driver, page, timeout=60)
                # A first pass warms the caches and the script's compiled code.
                driver.execute_async_script(PAN, WARM, STEP, False, 0, 1)
                frames, distance = driver.execute_async_script(PAN, FRAMES, STEP, True, part, ROUNDS)
                intervals[page] += frames
                covered[page] += distance


def main():
    pages = sys.argv[1:]
    intervals = {page: [] for page in pages}
    covered = {page: 0 for page in pages}
    for _ in range(LAUNCHES):
        pan_in_one_browser(pages, intervals, covered)
    for page in pages:
        print('%s %.3f %d %d' % (page, statistics.median(intervals[page]), len(intervals[page]),
                                 covered[page]))


if __name__ == '__main__':
    main()
