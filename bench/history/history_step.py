#!/usr/bin/python3
"""The time a step of the time bar takes on atlas pages with history, in
Debian's headless Chromium (selenium), frame-rate limit off.

    history_step.py PAGE...

Each page is opened at its opening view and time; then the time bar's next
button is pressed STEPS times, each press timed from the click until the
frame it asks for is drawn. The pages take turns, ROUNDS times. Prints one
line per page: "PAGE median_ms steps".
"""
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from headless_chromium import chromium, open_page  # noqa: E402

STEPS = 300
ROUNDS = 3

# Resolves with the time of each step: the click, then two animation frames
# (the page draws in the first; the second starts once it is on screen).
STEP = r'''
const done = arguments[arguments.length - 1], steps = arguments[0];
const next = document.getElementById('t-next');
const times = [];
function frame() {
    return new Promise(resolve => requestAnimationFrame(() => resolve()));
}
(async () => {
    await frame();
    for (let i = 0; i < steps; ++i) {
        const start = performance.now();
        next.click();
        await frame();
        await frame();
        times.push(performance.now() - start);
    }
    done(times);
})();
'''


def main():
    pages = sys.argv[1:]
    times = {page: [] for page in pages}
    with chromium(script_timeout=600) as driver:
        for _ in range(ROUNDS):
            for page in pages:
                open_page(driver, page)
                driver.execute_async_script(STEP, 20)  # warms the script's compiled code
                times[page] += driver.execute_async_script(STEP, STEPS)
    for page in pages:
        print('%s %.3f %d' % (page, statistics.median(times[page]), len(times[page])))


if __name__ == '__main__':
    main()
