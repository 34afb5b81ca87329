"""Debian's headless Chromium under selenium, as the page benchmarks drive it:
the frame-rate limit off (a light frame is not rounded up to the display's
16.7 ms), a fresh profile per launch, nothing fetched in the background."""
import contextlib
import shutil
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


@contextlib.contextmanager
def chromium(script_timeout):
    """A browser for the `with` block; its profile is removed afterwards."""
    profile = tempfile.mkdtemp(prefix='zolt-bench-chromium-')
    options = Options()
    options.binary_location = '/usr/bin/chromium'
    for flag in FLAGS + ['--user-data-dir=' + profile]:
        options.add_argument(flag)
    try:
        driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        try:
            driver.set_script_timeout(script_timeout)
            driver.set_page_load_timeout(300)
            yield driver
        finally:
            driver.quit()
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def open_page(driver, path, timeout=300):
    """Opens the page file and waits until it has loaded."""
    driver.get('file://' + quote(path))
    WebDriverWait(driver, timeout).until(
        lambda d: d.execute_script('return document.readyState') == 'complete')
