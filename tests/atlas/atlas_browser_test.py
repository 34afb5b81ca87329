#!/usr/bin/python3
"""The atlas pages in a real browser: Debian's headless Chromium, driven
through its driver by Debian's selenium (for /usr/bin/python3), on pages
opened from file:// URLs, with no network.

    atlas_browser_test.py --driver DRIVER --sites DIR --lines CONFIG --generated CONFIG [--zolt ZOLT] [TEST...]

DIR holds the sites the atlas-test-driver wrote (lines, ring, hostile,
lines-interlocked, generated) and the one zolt atlas wrote of the lines
(tool); --lines and --generated are the configurations of two of them, for
the driver's answers of the view rule, --zolt the tool.
TEST names unittest cases (e.g. AtlasBrowserTest.test_open).
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from urllib.parse import quote, unquote

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None

# As root Chromium needs --no-sandbox; the rest keeps it off every network
# (this machine refuses its connections) and away from any profile but a
# fresh empty one.
CHROMIUM_FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                  '--disable-background-networking', '--disable-component-update', '--disable-sync',
                  '--disable-dev-shm-usage', '--window-size=1280,800']


class Browser:
    """One Chromium with a fresh profile, logging the console and the network."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix='atlas-chromium-')
        options = Options()
        options.binary_location = '/usr/bin/chromium'
        for flag in CHROMIUM_FLAGS + ['--user-data-dir=' + self.profile]:
            options.add_argument(flag)
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL', 'performance': 'ALL'})
        self.driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        self.driver.set_page_load_timeout(30)
        self.driver.set_script_timeout(30)

    def quit(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, path, fragment=''):
        self.logs()  # what came before is not this page's
        self.driver.get('file://' + quote(path) + fragment)
        WebDriverWait(self.driver, 20).until(
            lambda d: d.execute_script('return document.readyState') == 'complete')

    def logs(self):
        """Console messages of level SEVERE, and the URLs the page requested."""
        errors = [e['message'] for e in self.driver.get_log('browser') if e['level'] == 'SEVERE']
        urls = []
        for entry in self.driver.get_log('performance'):
            message = json.loads(entry['message'])['message']
            if message['method'] == 'Network.requestWillBeSent':
                urls.append(message['params']['request']['url'])
        return errors, urls

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)


def site(name):
    return os.path.join(ARGS.sites, name)


class ViewRule:
    """The generator's view rule for one area, asked of the test driver."""

    def __init__(self, config, *area, activate=()):
        command = [ARGS.driver, 'view', config] + list(area)
        for a in activate:
            command += ['--activate', a]
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def shown(self, rect):
        self.process.stdin.write(' '.join(str(v) for v in rect) + '\n')
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError('the test driver gave no answer for %s' % (rect,))
        return sorted((name, x, y) for name, x, y in json.loads(line))

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=10)


class AtlasBrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()
        cls.driver = cls.browser.driver

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()

    def setUp(self):
        self.driver.set_window_size(1280, 800)

    # Helpers reading the page.

    def page_data(self):
        return self.browser.js("return JSON.parse(document.getElementById('atlas-data').textContent);")

    def view_rect(self):
        return [int(v) for v in self.driver.find_element(By.ID, 'view').get_attribute('data-view').split(',')]

    def widgets_in_dom(self):
        """(name, left, top) of every element with data-device, from its box
        (which reaches one pixel beyond the widget on each side)."""
        found = []
        for name, x, y in self.browser.js(
                "return Array.from(document.querySelectorAll('[data-device]'))"
                ".map(e => [e.getAttribute('data-device'), e.getAttribute('x'), e.getAttribute('y')]);"):
            found.append((name, int(x) + 1, int(y) + 1))
        return sorted(found)

    def drawn_fill(self, name):
        """The colour drawn inside the symbol of the device's first widget
        (a point of a valve's left triangle), at the next frame."""
        return self.driver.execute_async_script(
            "const done = arguments[1], data = JSON.parse(document.getElementById('atlas-data').textContent);"
            "const d = data.devices.findIndex(x => x.name === arguments[0]), w = data.widgets.find(x => x[0] === d);"
            "requestAnimationFrame(() => requestAnimationFrame(() => {"
            "  const t = d3.zoomTransform(document.getElementById('view')), r = devicePixelRatio;"
            "  const x = Math.round((t.x + t.k * (w[5] + w[7] * 0.25)) * r), y = Math.round((t.y + t.k * (w[6] + w[8] * 0.5)) * r);"
            "  const p = document.getElementById('panel').getContext('2d').getImageData(x, y, 1, 1).data;"
            "  done('#' + Array.from(p.slice(0, 3), v => v.toString(16).padStart(2, '0')).join(''));"
            "}));", name)

    def card_fields(self):
        return dict(self.browser.js(
            "const c = document.querySelector('[data-card]'); if (!c) return [];"
            "const dts = c.querySelectorAll('dt');"
            "return Array.from(dts).map(dt => [dt.textContent, dt.nextElementSibling.textContent]);"))

    def assert_clean(self, root):
        """No console error and no request outside the site's folder (a page
        with history shows the legend pictures it carries)."""
        errors, urls = self.browser.logs()
        self.assertEqual(errors, [])
        prefix = 'file://' + quote(root) + '/'
        legends = self.browser.js(
            "const d = document.getElementById('atlas-data'); if (!d) return [];"
            "const h = JSON.parse(d.textContent).history;"
            "return h && h.rules ? h.rules.filter(r => r.scale).map(r => r.scale.legend) : [];")
        self.assertEqual([u for u in urls if not u.startswith(prefix) and u not in legends], [])
        return urls

    def assert_no_alert(self):
        try:
            alert = self.driver.switch_to.alert.text
        except NoAlertPresentException:
            alert = None
        self.assertIsNone(alert)

    def assert_only_text(self, index, images=0):
        """The page holds only its own elements: no element, attribute or
        link came out of a name."""
        data = self.page_data()
        dom = self.browser.js(
            "return {scripts: document.scripts.length, imgs: document.images.length,"
            " svgs: document.querySelectorAll('svg').length,"
            " handlers: Array.from(document.querySelectorAll('*')).filter(e =>"
            "   Array.from(e.attributes).some(a => a.name.startsWith('on'))).length,"
            " hrefs: Array.from(document.querySelectorAll('a')).map(a => a.getAttribute('href')),"
            " title: document.title, h1: document.getElementById('title').textContent};")
        self.assertEqual(dom['scripts'], 2 if index else 3)
        self.assertEqual((dom['imgs'], dom['handlers']), (images, 0))
        self.assertEqual(dom['svgs'], 0 if index else 1)
        self.assertEqual(dom['title'], data['title'])
        self.assertEqual(dom['h1'], data['title'])
        for href in dom['hrefs']:
            self.assertRegex(href, r'^([A-Za-z0-9_-]+\.html)?(#device=[^<>"\s]*)?$')

    def assert_in_view(self, name, stacked=False):
        """An element of the device (not an interlock copy unless stacked) lies inside the view."""
        boxes = self.browser.js(
            "const v = document.getElementById('view').getBoundingClientRect();"
            "return Array.from(document.querySelectorAll('[data-device]'))"
            ".filter(e => e.getAttribute('data-device') === arguments[0])"
            ".map(e => { const b = e.getBoundingClientRect();"
            "  return [e.classList.contains('stacked'), b.left >= v.left && b.right <= v.right &&"
            "          b.top >= v.top && b.bottom <= v.bottom,"
            "          Math.abs((b.left + b.right) / 2 - (v.left + v.right) / 2) < 2 &&"
            "          Math.abs((b.top + b.bottom) / 2 - (v.top + v.bottom) / 2) < 2]; });", name)
        self.assertIn([stacked, True, True], boxes, 'no element of %s centred in the view' % name)

    # The tests.

    def test_open(self):
        """Every page of the example sites (and of the lines replaying their
        history) opens without a console error or a
        request outside its folder, draws its panel, opens fitted when that is
        legible and at the left end with an overview strip when it is not."""
        for name in ('lines', 'ring', 'history'):
            root = site(name)
            pages = sorted(f for f in os.listdir(root) if f.endswith('.html'))
            self.assertIn('index.html', pages)
            for page in pages:
                with self.subTest(site=name, page=page):
                    self.browser.open(os.path.join(root, page))
                    # The page itself is in the log, so the log does see requests.
                    self.assertIn('file://' + quote(os.path.join(root, page)), self.assert_clean(root))
                    if page == 'index.html':
                        links = self.browser.js(
                            "return Array.from(document.querySelectorAll('#parts a'))"
                            ".map(a => decodeURIComponent(a.getAttribute('href')));")
                        self.assertEqual(sorted(links), [p for p in pages if p != 'index.html'])
                        continue
                    # Drawn (at the next frame): pixels of more than the background's colour.
                    WebDriverWait(self.driver, 10).until(lambda d: self.browser.js(
                        "const c = document.getElementById('panel'), x = c.getContext('2d');"
                        "const d = x.getImageData(0, 0, c.width, c.height).data, seen = new Set();"
                        "for (let i = 0; i < d.length; i += 4 * 97) seen.add(d[i] << 16 | d[i+1] << 8 | d[i+2]);"
                        "return seen.size;") > 3)
                    self.assertTrue(self.driver.find_element(By.ID, 'stamp').text.startswith('Made '))
        # The example's XTY fits the window legibly: all of it, no strip.
        self.browser.open(os.path.join(site('lines'), 'XTY.html'))
        w, h = self.page_data()['size']
        x, y, vw, vh = self.view_rect()
        self.assertTrue(x <= 0 and y <= 0 and x + vw >= w and y + vh >= h)
        self.assertFalse(self.driver.find_element(By.ID, 'overview').is_displayed())
        # A circular line much wider than the window: its left end, and the strip.
        self.browser.open(os.path.join(site('generated'), 'line-CIRCLE.html'))
        self.assert_clean(site('generated'))
        w, h = self.page_data()['size']
        x, y, vw, vh = self.view_rect()
        self.assertEqual(x, 0)
        self.assertLess(vw, w)
        self.assertTrue(self.driver.find_element(By.ID, 'overview').is_displayed())
        # A click on the strip's right end moves the view there.
        strip = self.driver.find_element(By.ID, 'overview')
        ActionChains(self.driver).move_to_element_with_offset(strip, strip.size['width'] // 2 - 6, 0).click().perform()
        x2, _, vw2, _ = self.view_rect()
        self.assertGreater(x2 + vw2, w - 20)

    def check_view_rule(self, page, config, area, steps, activate=()):
        """After each step the page holds exactly the widgets the generator's
        view rule shows for the page's visible rectangle."""
        rule = ViewRule(config, *area, activate=activate)
        try:
            self.browser.open(page)
            view = self.driver.find_element(By.ID, 'view')
            seen = set()
            rects = {}
            for label, step in [('open', None)] + steps:
                if step:
                    step(view)
                rect = rects[label] = self.view_rect()
                with self.subTest(step=label, rect=rect):
                    expected = rule.shown(rect)
                    self.assertEqual(self.widgets_in_dom(), expected)
                    seen.add(tuple(expected))
            # The steps did change what is shown, so the check meant something.
            self.assertGreaterEqual(len(seen), 3)
            return rects
        finally:
            rule.close()

    def test_view_rule(self):
        """Panning and zooming by keys, drag, wheel and touchpad swipe change
        the widgets in the page exactly as the view rule says."""
        def keys(*k):
            return lambda view: ActionChains(self.driver).send_keys(*k).perform()

        def shift(*k):
            return lambda view: ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(*k).key_up(Keys.SHIFT).perform()

        def drag(dx, dy):
            return lambda view: ActionChains(self.driver).move_to_element(view).click_and_hold() \
                .move_by_offset(dx // 2, dy // 2).move_by_offset(dx - dx // 2, dy - dy // 2).release().perform()

        def wheel(dx, dy):
            return lambda view: ActionChains(self.driver).scroll_from_origin(
                ScrollOrigin.from_element(view, -200, 0), dx, dy).perform()

        steps = [('zoom in', keys('+', '+', '+')), ('right', keys(Keys.ARROW_RIGHT)),
                 ('down', keys(Keys.ARROW_DOWN)), ('drag', drag(-250, 120)), ('wheel out', wheel(0, 300)),
                 ('swipe', wheel(400, 0)), ('zoom out', keys('-', '-')), ('fit', keys('0')),
                 ('wheel in', wheel(0, -400)), ('far right', shift(Keys.ARROW_RIGHT, Keys.ARROW_RIGHT))]
        rects = self.check_view_rule(os.path.join(site('lines'), 'XTY.html'), ARGS.lines, ['--main-part', 'XTY'],
                                     steps)
        # Each gesture did what it is for: keys and drag move, wheel zooms, a swipe pans sideways.
        def moved(a, b, dx, dy):
            return (rects[b][0] - rects[a][0]) * dx > 0 or (rects[b][1] - rects[a][1]) * dy > 0
        self.assertLess(rects['zoom in'][2], rects['open'][2])
        self.assertTrue(moved('zoom in', 'right', 1, 0) and moved('right', 'down', 0, 1))
        self.assertTrue(moved('down', 'drag', 1, 0))
        self.assertGreater(rects['wheel out'][2], rects['drag'][2])
        self.assertTrue(moved('wheel out', 'swipe', 1, 0))
        self.assertEqual(rects['swipe'][2], rects['wheel out'][2])
        self.assertLess(rects['wheel in'][2], rects['fit'][2])
        # Along a line much wider than the window, and on its overview strip.
        self.check_view_rule(os.path.join(site('generated'), 'line-CIRCLE.html'), ARGS.generated,
                             ['--circular-line'],
                             [('right %d' % i, shift(Keys.ARROW_RIGHT)) for i in range(4)] +
                             [('zoom in', keys('+', '+')), ('drag', drag(-400, 0)), ('wheel out', wheel(0, 500)),
                              ('strip', lambda view: ActionChains(self.driver).move_to_element_with_offset(
                                  self.driver.find_element(By.ID, 'overview'), 150, 0).click().perform())])

    def test_view_rule_of_the_tool(self):
        """On pages zolt atlas wrote, for rectangles reached by panning and
        zooming, the page holds the widgets of exactly the rows zolt synoptic
        --view gives (as visible) for the same area and rectangle: rows from a
        fresh instance are the widgets shown. The lines' widgets have no
        offset inside their reference panel, so a row's place is the box's."""
        root = site('tool')
        self.browser.open(os.path.join(root, 'index.html'))
        line = self.page_data()['line']

        def tool_rows(area, rect):
            command = [ARGS.zolt, 'synoptic', ARGS.lines] + area + \
                ['--out', self.panels, '--view', ','.join(str(v) for v in rect), '--json']
            doc = json.loads(subprocess.run(command, check=True, capture_output=True, text=True,
                                            timeout=60).stdout)
            return sorted((r['eqp'], r['x'], r['y']) for r in doc['view'] if r['visible'])

        def keys(*k):
            return lambda: ActionChains(self.driver).send_keys(*k).perform()

        def drag(dx, dy):
            return lambda: ActionChains(self.driver).move_to_element(self.driver.find_element(By.ID, 'view')) \
                .click_and_hold().move_by_offset(dx, dy).release().perform()

        def shift_right():
            ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.ARROW_RIGHT).key_up(Keys.SHIFT).perform()

        cases = [('line-BOOSTER.html', ['--sectors', line['first'], line['last']],
                  [keys('+', '+'), shift_right, drag(-300, 80), keys('-')]),
                 ('XTY.html', ['--main-part', 'XTY'],
                  [keys(*'++++++'), keys(Keys.ARROW_RIGHT, Keys.ARROW_RIGHT), drag(300, -60)])]
        self.panels = tempfile.mkdtemp(prefix='atlas-panels-')
        try:
            for page, area, steps in cases:
                self.browser.open(os.path.join(root, page))
                seen = set()
                for i, step in enumerate([None] + steps):
                    if step:
                        step()
                    rect = self.view_rect()
                    with self.subTest(page=page, step=i, rect=rect):
                        expected = tool_rows(area, rect)
                        self.assertEqual(self.widgets_in_dom(), expected)
                        seen.add(tuple(expected))
                # The steps changed what is shown, so the comparison meant something.
                self.assertGreaterEqual(len(seen), 3, page)
        finally:
            shutil.rmtree(self.panels, ignore_errors=True)
        self.assert_clean(root)

    def test_search_and_links(self):
        """The page's search and a #device= link bring the device into view
        with its card; the index finds any device and links to where it is."""
        root = site('lines')
        self.browser.open(os.path.join(root, 'XTY.html'))
        search = self.driver.find_element(By.ID, 'search')
        # Equipment name prefix, any case.
        search.send_keys('xtyl.vgp')
        results = [r.text for r in self.driver.find_elements(By.CSS_SELECTOR, '#results .name')]
        self.assertEqual(results, ['VGP.XTYL.12'])
        search.send_keys(Keys.ENTER)
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, '[data-card]').get_attribute('data-card'),
                         'VGP.XTYL.12')
        self.assert_in_view('VGP.XTYL.12')
        self.assertEqual(unquote(self.browser.js('return location.hash;')), '#device=VGP.XTYL.12')
        # Substrings of either name, whole and prefix matches first.
        search.clear()
        search.send_keys('VVS1')
        results = [r.text for r in self.driver.find_elements(By.CSS_SELECTOR, '#results .name')]
        self.assertEqual(results, ['VVS.XTY.11.B'])
        search.clear()
        search.send_keys('XTY')
        results = [r.text for r in self.driver.find_elements(By.CSS_SELECTOR, '#results .name')]
        # Equipment names that begin with it first (by data point name), then the sectors' devices.
        self.assertEqual(results, ['VGP.XTY.3', 'VGP.XTYL.12', 'VGP.XTYU.9', 'VGR.XTYL.12', 'VVS.XTY.11.B',
                                   'VVS.XTY.6.R', 'VVS.XTYL.3', 'VVS.XTYU.5', 'VPCO.XTYU.1', 'VPCO.XTYU.2'])
        # Clicking a widget selects it and puts its link in the address bar.
        self.browser.open(os.path.join(root, 'XTY.html'))
        self.driver.find_element(By.CSS_SELECTOR, '[data-device="VVS.XTY.11.B"]').click()
        self.assertEqual(self.card_fields()['Data point'], 'VVS.XTY.11.B')
        self.assertEqual(unquote(self.browser.js('return location.hash;')), '#device=VVS.XTY.11.B')
        # A link opens the page zoomed on the device with its card, on a page
        # wider than the window too.
        generated = site('generated')
        self.browser.open(os.path.join(generated, 'line-CIRCLE.html'))
        name = self.page_data()['devices'][-1]['name']
        self.browser.open(os.path.join(generated, 'line-CIRCLE.html'), '#device=' + quote(name))
        self.assertEqual(self.card_fields()['Data point'], name)
        self.assert_in_view(name)
        self.assert_clean(generated)
        # A device that is not on the page says so.
        self.browser.open(os.path.join(root, 'XTY.html'), '#device=VVS.RB95')
        self.assertFalse(self.driver.find_elements(By.CSS_SELECTOR, '[data-card]'))
        self.assertIn('VVS.RB95', self.driver.find_element(By.ID, 'notice').text)
        # The index finds by either name and links to every page showing it.
        self.driver.set_window_size(1280, 800)
        self.browser.open(os.path.join(root, 'index.html'))
        self.driver.find_element(By.ID, 'search').send_keys('xt.vvs40')
        item = self.driver.find_element(By.CSS_SELECTOR, '#results li')
        self.assertEqual(item.find_element(By.CSS_SELECTOR, '.name').text, 'VVS.XT.40')
        links = item.find_elements(By.CSS_SELECTOR, '.where a')
        self.assertEqual([unquote(a.get_attribute('href')).rsplit('/', 1)[1] for a in links],
                         ['RB2.html#device=VVS.XT.40', 'XT.html#device=VVS.XT.40',
                          'line-BOOSTER.html#device=VVS.XT.40'])
        links[1].click()
        WebDriverWait(self.driver, 10).until(lambda d: d.find_elements(By.CSS_SELECTOR, '[data-card]'))
        self.assertEqual(self.card_fields()['Equipment'], 'XT.VVS40')
        self.assert_in_view('VVS.XT.40')
        self.assert_clean(root)

    def test_card(self):
        """The card holds the device's facts as text, and its links lead to
        the other pages showing the device and to its related devices."""
        root = site('lines')
        self.browser.open(os.path.join(root, 'XT.html'), '#device=VVS.XT.40')
        self.assertEqual(self.card_fields(), {
            'Data point': 'VVS.XT.40',
            'Equipment': 'XT.VVS40',
            'Nature': 'VVS (valve)',
            'Main part': 'XT',
            'Sectors': 'S.XT.1, S.XT.2',
            'Line': 'XT at 40 m',
            'Interlock sources': 'VGP.XT.30',
            'Interlocks': '\u2014',
            'Master': '\u2014',
            'Slaves': 'VGP.XT.30',
            'Also on': 'Main part RB2, Circular line BOOSTER (sectors S.RB2.1 to S.RB1.2)',
        })
        also = self.driver.find_elements(By.XPATH, "//*[@data-card]//dt[.='Also on']/following-sibling::dd[1]//a")
        self.assertEqual([unquote(a.get_attribute('href')).rsplit('/', 1)[1] for a in also],
                         ['RB2.html#device=VVS.XT.40', 'line-BOOSTER.html#device=VVS.XT.40'])
        # A related device on the same page is a link to it there.
        self.driver.find_element(By.XPATH, "//*[@data-card]//dt[.='Interlock sources']"
                                           "/following-sibling::dd[1]//a[.='VGP.XT.30']").click()
        WebDriverWait(self.driver, 10).until(lambda d: self.card_fields().get('Data point') == 'VGP.XT.30')
        fields = self.card_fields()
        self.assertEqual((fields['Nature'], fields['Sectors'], fields['Interlocks'], fields['Master']),
                         ('VGP (gauge)', 'S.XT.1', 'VVS.XT.40', 'VVS.XT.40'))
        self.assert_in_view('VGP.XT.30')
        # Another page from the card: the device there, with its card.
        self.browser.open(os.path.join(root, 'XT.html'), '#device=VVS.XT.40')
        self.driver.find_element(By.XPATH, "(//*[@data-card]//dt[.='Also on']/following-sibling::dd[1]//a)[1]").click()
        WebDriverWait(self.driver, 10).until(lambda d: d.title == 'Main part RB2')
        self.assertEqual(self.card_fields()['Data point'], 'VVS.XT.40')
        self.assert_in_view('VVS.XT.40')
        # A sector's device, without a place on a line.
        self.browser.open(os.path.join(root, 'XT.html'), '#device=VPCO.XT.1')
        fields = self.card_fields()
        self.assertEqual((fields['Nature'], fields['Sectors'], fields['Line']),
                         ('sector', 'S.XT.1', 'no place on a line'))
        # Escape closes it.
        ActionChains(self.driver).send_keys(Keys.ESCAPE).perform()
        self.assertFalse(self.driver.find_elements(By.CSS_SELECTOR, '[data-card]'))
        self.assert_clean(root)

    def test_device_drawn_twice(self):
        """An interlock device also stacked at its master opens on its own
        line; both of its widgets carry its name."""
        root = site('lines-interlocked')
        self.browser.open(os.path.join(root, 'XTY.html'), '#device=VVS.XTYL.3')
        self.assert_in_view('VVS.XTYL.3', stacked=False)
        data = self.page_data()
        device = [d['name'] for d in data['devices']].index('VVS.XTYL.3')
        self.assertEqual(sorted(w[11] for w in data['widgets'] if w[0] == device), [0, 1])
        self.assertEqual(self.card_fields()['Line'], 'XTYL at 3 m')
        # Zoomed out, both are in the page, each with the device's name.
        ActionChains(self.driver).send_keys('0').perform()
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, '[data-device="VVS.XTYL.3"]')), 2)
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, '[data-device="VVS.XTYL.3"].stacked')), 1)
        self.check_view_rule(os.path.join(root, 'XTY.html'), ARGS.lines, ['--main-part', 'XTY'],
                             [('zoom in', lambda v: ActionChains(self.driver).send_keys('+', '+', '+').perform()),
                              ('up', lambda v: ActionChains(self.driver).send_keys(Keys.ARROW_UP).perform())],
                             activate=['VVS.XTYL.3=VGP.XTY.3', 'VVS.XTYU.5=VGP.XTY.3'])
        self.assert_clean(root)

    def test_hostile_names(self):
        """Names holding markup, quotes, </script>, javascript: and template
        places are shown as text: nothing runs, nothing is injected, no link
        leads anywhere but the atlas's own pages."""
        root = site('hostile')
        pages = sorted(os.listdir(root))
        for page in pages:
            self.assertRegex(page, r'^[A-Za-z0-9_-]+\.html$')
        for page in pages:
            with self.subTest(page=page):
                self.browser.open(os.path.join(root, page))
                self.assert_no_alert()
                self.assert_clean(root)
                self.assert_only_text(index=page == 'index.html')
        # The names arrived unchanged, the ones from the file as written.
        self.browser.open(os.path.join(root, 'index.html'))
        data = self.page_data()
        self.assertEqual(data['machine'], '<i>M&amp;</i>')
        titles = [p[1] for p in data['pages']]
        self.assertIn('Main part </script><script>alert(31)</script>', titles)
        self.assertIn('Main part {{DATA}}', titles)
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, '#machine h2').text, 'Machine <i>M&amp;</i>')
        search = self.driver.find_element(By.ID, 'search')
        search.send_keys('<img')
        # A gauge's equipment name, and a sector's (its device's equipment name).
        self.assertEqual([e.text for e in self.driver.find_elements(By.CSS_SELECTOR, '#results .ename')],
                         ['<img src=x onerror=alert(41)>', '<img src=x onerror=alert(53)>'])
        self.assert_only_text(index=True)
        # The device named after a closing script tag: its widget and card.
        name = '</script><script>alert(51)</script>'
        page = [p[0] for p in data['pages'] if p[1] == 'Main part </script><script>alert(31)</script>'][0]
        self.browser.open(os.path.join(root, page), '#device=' + quote(name, safe=''))
        self.assertEqual(self.card_fields()['Data point'], name)
        self.assertEqual(self.card_fields()['Equipment'], 'javascript:alert(52)')
        self.assertEqual(self.card_fields()['Interlock sources'], 'VGP&<x>\'"')
        self.assert_in_view(name)
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, '[data-card]').get_attribute('data-card'), name)
        self.driver.find_element(By.ID, 'search').send_keys('a')
        self.assertTrue(self.driver.find_elements(By.CSS_SELECTOR, '#results .name'))
        self.assert_only_text(index=False)
        self.driver.find_element(By.ID, 'search').send_keys(Keys.ESCAPE)
        # Pointing at a passive element shows its name as text.
        shape = [s for s in self.page_data()['shapes'] if s[0] == 0 and s[7] == '<svg onload=alert(21)>'][0]
        t = self.browser.js("const t = d3.zoomTransform(document.getElementById('view'));"
                            "return [t.x, t.y, t.k];")
        view = self.driver.find_element(By.ID, 'view')
        px = t[0] + (shape[1] + shape[3] / 2) * t[2] - view.size['width'] / 2
        py = t[1] + (shape[2] + shape[4] / 2) * t[2] - view.size['height'] / 2
        ActionChains(self.driver).move_to_element_with_offset(view, int(px), int(py)).perform()
        self.assertEqual(self.driver.find_element(By.ID, 'tip').text, '<svg onload=alert(21)>')
        self.assert_no_alert()
        self.assert_clean(root)

    def zolt(self, *args):
        return subprocess.run([ARGS.zolt] + list(args), capture_output=True, text=True, check=True,
                              timeout=60).stdout

    def history_state(self):
        """[time bar time, {device: (state, colour)}] of the widgets in the page."""
        return self.browser.js(
            "const s = {}; document.querySelectorAll('[data-device]').forEach(e =>"
            "  s[e.getAttribute('data-device')] = [e.getAttribute('data-state'), e.getAttribute('data-state-color')]);"
            "return [document.getElementById('timebar').getAttribute('data-time'), s];")

    def test_history(self):
        """A page with history: the time bar lands on the archive's recorded
        time stamps, and at chosen times the devices show the states the
        archive and the state table give, pressures in the colour scale's
        own colours, and no value before a first change."""
        csv = os.path.join(os.path.dirname(ARGS.lines), 'archive', 'lines-history.csv')
        root = site('history')
        page = os.path.join(root, 'XTY.html')
        recorded = json.loads(self.zolt('archive', csv))['times']
        self.browser.open(page)
        self.assert_clean(root)
        self.assertEqual(self.history_state()[0], recorded[0])
        # Next and previous step through every recorded time stamp.
        seen = [self.history_state()[0]]
        for _ in recorded[1:]:
            self.driver.find_element(By.ID, 't-next').click()
            seen.append(self.history_state()[0])
        self.assertEqual(seen, recorded)
        self.driver.find_element(By.ID, 't-prev').click()
        self.assertEqual(self.history_state()[0], recorded[-2])

        # The state table's valve states and the colour scale's colours.
        valve = {16: ('closed', '#d01010'), 32: ('open', '#10a010'), 0: ('moving', '#f0a000')}
        def scale_colour(value):
            out = self.zolt('colorbar', '--log', '--rule', '1e-11=#2040ff', '--rule', '1e-9=#00b0f0', '--rule',
                            '1e-7=#00c000', '--rule', '1e-5=#f0d000', '--rule', '1e-3=#ff0000', '--convert', value)
            r, g, b = re.fullmatch(r'\S+ \{(\d+),(\d+),(\d+)\}\n', out).groups()
            return '#%02x%02x%02x' % (int(r), int(g), int(b))
        for at in ['2026-03-02T10:00:07.600', '2026-03-02T10:00:09.000', '2026-03-02T10:00:30.000']:
            for dp in ['VVS.XTY.6.R', 'VVS.XTYL.3', 'VGP.XTY.3', 'VGR.XTYL.12']:
                with self.subTest(at=at, dp=dp):
                    self.browser.open(page, '#time=%s&device=%s' % (at, dp))
                    answer = json.loads(self.zolt('archive', csv, '--at', at, '--dp', dp))
                    state, colour = self.history_state()[1][dp]
                    card = self.card_fields()
                    self.assertEqual(self.history_state()[0], answer['at'])
                    if answer['state'] is None:
                        self.assertEqual((state, colour), ('no value', None))
                        self.assertEqual(card['State'], 'no value')
                        continue
                    value = answer['state']['values'][0]['value']
                    since = answer['state']['time']
                    self.assertEqual(card[answer['state']['values'][0]['dpe']],
                                     '%s since %s' % (json.dumps(value), since))
                    if dp.startswith('VVS'):
                        self.assertEqual((state, colour), valve.get(value, ('unknown', '#808080')))
                    else:
                        self.assertEqual((state, colour), (json.dumps(value), scale_colour(json.dumps(value))))
                    self.assertEqual(card['State'], state)
        # The valve whose end switches both answered (48) is unknown.
        self.browser.open(page, '#time=2026-03-02T10:00:31.000&device=VVS.XTYL.3')
        self.assertEqual(self.history_state()[1]['VVS.XTYL.3'], ['unknown', '#808080'])

        # Stepping through the selected device's own changes only.
        self.browser.open(page, '#time=2026-03-02T10:00:00.000&device=VVS.XTY.6.R')
        self.driver.find_element(By.ID, 't-scope').click()
        own = []
        for _ in range(5):
            self.driver.find_element(By.ID, 't-next').click()
            own.append(self.history_state()[0])
            # What is drawn follows the step, not a drawing kept from before it.
            self.assertEqual(self.drawn_fill('VVS.XTY.6.R'), self.history_state()[1]['VVS.XTY.6.R'][1] or '#ffffff')
        # Panned by whole and by fractions of pixels, the drawing (now from
        # tiles) still puts the symbol under its widget.
        colour = self.history_state()[1]['VVS.XTY.6.R'][1]
        for dx in (40, 40, 12.5, -30):
            self.browser.js("document.getElementById('view').dispatchEvent(new WheelEvent('wheel',"
                            " {deltaX: arguments[0], bubbles: true, cancelable: true}));", dx)
            self.assertEqual(self.drawn_fill('VVS.XTY.6.R'), colour)
        self.assertEqual(own, ['2026-03-02T10:00:06.000Z', '2026-03-02T10:00:07.250Z', '2026-03-02T10:00:25.000Z',
                               '2026-03-02T10:00:26.500Z', '2026-03-02T10:00:26.500Z'])
        # The address names the moment and the device.
        self.assertEqual(unquote(self.browser.js('return location.hash;')),
                         '#time=2026-03-02T10:00:26.500Z&device=VVS.XTY.6.R')
        self.assert_only_text(index=False, images=len(self.page_data()['history']['rules']) - 1)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument('--driver', required=True)
    parser.add_argument('--sites', required=True)
    parser.add_argument('--lines', required=True)
    parser.add_argument('--generated', required=True)
    parser.add_argument('--zolt', help='the zolt tool, for the test against its view rows')
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()
