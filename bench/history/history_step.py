#!/usr/bin/python3
"""The time a step of the time bar takes on atlas pages with history, in
Debian's headless Chromium (selenium), frame-rate limit off.

    history_step.py PAGE...

Each page is opened at its opening view and time; then the time bar's next
button is pressed STEPS times, each press timed from the click until the
frame it asks for is drawn. The pages take turns, ROUNDS times. Prints one
line per page: "PAGE median_ms steps".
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
    profile = tempfile.mkdtemp(prefix='history-bench-chromium-')
    options = Options()
    options.binary_location = '/usr/bin/chromium'
    for flag in FLAGS + ['--user-data-dir=' + profile]:
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    try:
        driver.set_script_timeout(600)
        driver.set_page_load_timeout(300)
        pages = sys.argv[1:]
        times = {page: [] for page in pages}
        for _ in range(ROUNDS):
            for page in pages:
                driver.get('file://' + quote(page))
                WebDriverWait(driver, 300).until(
                    lambda d: d.execute_script('return document.readyState') == 'complete')
                driver.execute_async_script(STEP, 20)  # warms the script's compiled code
                times[page] += driver.execute_async_script(STEP, STEPS)
        for page in pages:
            print('%s %.3f %d' % (page, statistics.median(times[page]), len(times[page])))
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == '__main__':
    main()
