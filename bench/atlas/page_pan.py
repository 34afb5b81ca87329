#!/usr/bin/python3
"""Frame intervals of atlas pages while a scripted pan crosses them, in
Debian's headless Chromium (selenium), with the frame-rate limit off so that
a light frame is not rounded up to the display's 16.7 ms.

    page_pan.py PAGE...

Each page is opened at its opening zoom; then every animation frame pans the
view sideways by one wheel step (as a touchpad's swipe does), from the
panel's left end to its right end, turning back at each end until FRAMES
frames have run. Prints one line per page: "PAGE median_ms frames distance_px".
"""
import shutil
import statistics
import sys
import tempfile
from urllib.parse import quote

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--disable-dev-shm-usage', '--window-size=1280,800',
         '--disable-frame-rate-limit', '--disable-gpu-vsync']
FRAMES = 400

# Pans by wheel events sent to the view, one a frame, crossing the panel at
# the opening zoom in FRAMES / 2 frames there and back; resolves with the
# intervals between frames and the distance covered.
PAN = r'''
const done = arguments[arguments.length - 1], frames = arguments[0];
const view = document.getElementById('view');
const panel = JSON.parse(document.getElementById('atlas-data').textContent).size[0];
const k = d3.zoomTransform(view).k;
const step = Math.max(4, (panel * k - view.clientWidth) / (frames / 2));
let dir = 1, last = null, n = 0, covered = 0;
const intervals = [];
function frame(now) {
    if (last !== null)
        intervals.push(now - last);
    last = now;
    if (n++ >= frames) {
        done([intervals, covered]);
        return;
    }
    const before = d3.zoomTransform(view).x;
    view.dispatchEvent(new WheelEvent('wheel', {deltaX: dir * step, deltaMode: 0, bubbles: true,
                                                cancelable: true}));
    const moved = Math.abs(d3.zoomTransform(view).x - before);
    covered += moved;
    if (moved < step / 2)
        dir = -dir;
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
'''


def main():
    profile = tempfile.mkdtemp(prefix='atlas-bench-chromium-')
    options = Options()
    options.binary_location = '/usr/bin/chromium'
    for flag in FLAGS + ['--user-data-dir=' + profile]:
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    try:
        driver.set_script_timeout(300)
        for page in sys.argv[1:]:
            driver.get('file://' + quote(page))
            WebDriverWait(driver, 60).until(lambda d: d.execute_script('return document.readyState') == 'complete')
            # A first pass warms the caches and the script's compiled code.
            driver.execute_async_script(PAN, 60)
            intervals, covered = driver.execute_async_script(PAN, FRAMES)
            print('%s %.3f %d %d' % (page, statistics.median(intervals), len(intervals), covered))
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == '__main__':
    main()
