#!/usr/bin/python3
"""The browser viewer end to end: a real device, `devctl view`, and the page in a real headless
Chromium driven over WebDriver. Exits 77 (skipped) only when Chromium cannot start here."""

import argparse
import http.client
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

SKIPPED = 77
WAIT_SECONDS = 20

options = None  # the command line, set in main()


def wait_for(condition, what, seconds=WAIT_SECONDS):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


def start_browser():
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    chrome = webdriver.ChromeOptions()
    chrome.binary_location = "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="kv-chromium-")
    for argument in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--disable-dev-shm-usage", f"--user-data-dir={profile}", "--window-size=1100,900"):
        chrome.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=chrome)
    return driver, profile


class Device:
    """A device created and booted in a temporary folder with the manual clock."""

    def __init__(self, profile):
        self.folder = tempfile.mkdtemp(prefix="kv-viewer-")
        self.dir = os.path.join(self.folder, "device")
        self.devctl("create", self.dir, "--profile", profile, device=False)
        # Without the shell, so that the probe alone fills the screen the page shows.
        self.devctl("boot", self.dir, "--clock", "manual", "--no-shell", device=False)
        self.devctl("push", options.probe, "\\Windows\\WindowProbe.exe")

    def devctl(self, *arguments, device=True):
        line = [options.devctl] + (["-d", self.dir] if device else []) + list(arguments)
        done = subprocess.run(line, capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            raise AssertionError(f"{' '.join(line)}: {done.stderr.strip()}")
        return done.stdout

    def run_probe(self, *arguments):
        pid = self.devctl("run", "\\Windows\\WindowProbe.exe", *arguments).strip()
        self.devctl("sync")
        return pid

    def journal(self, name):
        try:
            with open(os.path.join(self.dir, "root", name + ".log"), encoding="utf-8") as lines:
                return lines.read().splitlines()
        except FileNotFoundError:
            return []

    def close(self):
        subprocess.run([options.devctl, "-d", self.dir, "shutdown"], capture_output=True, timeout=60)
        shutil.rmtree(self.folder, ignore_errors=True)


class Viewer:
    """`devctl view` for a device, with the URL it printed."""

    def __init__(self, device):
        self.process = subprocess.Popen([options.devctl, "-d", device.dir, "view"], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        self.url = self.process.stdout.readline().strip()
        if not self.url.startswith("http://127.0.0.1:"):
            self.process.kill()
            raise AssertionError("devctl view printed no URL: " + self.process.stderr.read())
        parsed = urllib.parse.urlsplit(self.url)
        self.port = parsed.port
        self.token = parsed.path.strip("/")

    def close(self):
        self.process.terminate()
        try:
            return self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise


class ViewerPageTest(unittest.TestCase):
    """One device and one page for all cases, in the order of their names."""

    @classmethod
    def setUpClass(cls):
        cls.device = Device("vga")
        cls.device.run_probe("window", "Probe", "fullscreen", "fill", "3366CC")
        cls.viewer = Viewer(cls.device)
        cls.driver = options.driver
        cls.driver.get(cls.viewer.url)
        wait_for(lambda: cls.script("return document.body.dataset.connected === 'true' && "
                                    "!!document.getElementById('screen').dataset.change"), "the first picture")

    @classmethod
    def tearDownClass(cls):
        status = cls.viewer.close()
        cls.device.close()
        if status != 0:
            raise AssertionError(f"devctl view ended with {status}")

    @classmethod
    def script(cls, code, *arguments):
        return cls.driver.execute_script(code, *arguments)

    def screen_size(self):
        return tuple(self.script("const c = document.getElementById('screen'); return [c.width, c.height];"))

    def pixel(self, x, y):
        return tuple(self.script(
            "const c = document.getElementById('screen');"
            "return Array.from(c.getContext('2d').getImageData(arguments[0], arguments[1], 1, 1).data).slice(0, 3);",
            x, y))

    def journal_has(self, line):
        try:
            return wait_for(lambda: line in self.device.journal("Probe"), f"'{line}' in the probe's journal")
        except AssertionError as failure:
            recent = [entry for entry in self.device.journal("Probe") if entry.startswith("posted 2")][-6:]
            raise AssertionError(f"{failure}; stylus lines last seen: {recent}") from None

    def press_on_screen(self, points):
        """Stylus down near the first device pixel, through the others, up at the last: real pointer
        input at whole CSS pixels. Gives the device pixels the page maps those to, as the page does."""
        from selenium.webdriver.common.action_chains import ActionChains
        left, top, width, height, columns, rows = self.script(
            "const c = document.getElementById('screen'); const b = c.getBoundingClientRect();"
            "return [b.left, b.top, b.width, b.height, c.width, c.height];")
        actions = ActionChains(self.driver)
        pointer = actions.w3c_actions.pointer_action
        reached = []
        for index, (x, y) in enumerate(points):
            viewport = (int(left + (x + 0.5) * width / columns), int(top + (y + 0.5) * height / rows))
            reached.append((int((viewport[0] - left) * columns / width), int((viewport[1] - top) * rows / height)))
            pointer.move_to_location(*viewport)
            if index == 0:
                pointer.pointer_down()
        pointer.pointer_up()
        actions.perform()
        return reached

    @staticmethod
    def point(x, y):
        return f"{(y << 16) | x:X}"

    def test_1_page_shows_the_screen_and_the_profiles_buttons(self):
        self.assertEqual(self.screen_size(), (480, 640))
        self.driver.set_window_size(1300, 1200)
        wait_for(lambda: self.script("return document.getElementById('screen').getBoundingClientRect().width;") == 480,
                 "the screen at its real size in a large window")
        self.assertEqual(self.pixel(10, 10), (0x33, 0x66, 0xCC))
        keys = self.script("return Array.from(document.querySelectorAll('#handheld button')).map(b => b.dataset.key);")
        for key in ("power", "softleft", "softright", "talk", "end", "app1", "app4", "up", "action"):
            self.assertIn(key, keys)
        os.makedirs(options.artifacts, exist_ok=True)
        self.driver.save_screenshot(os.path.join(options.artifacts, "viewer-vga-portrait.png"))
        self.driver.set_window_size(1100, 900)

    def test_2_click_in_a_small_window_taps_the_device_pixel(self):
        self.driver.set_window_size(700, 760)
        try:
            width = self.script("return document.getElementById('screen').getBoundingClientRect().width;")
            self.assertLess(width, 480, "the screen scales down in a small window")
            [(x, y)] = self.press_on_screen([(100, 200)])
            self.journal_has(f"posted 201 1 {self.point(x, y)}")
            self.journal_has(f"posted 202 0 {self.point(x, y)}")
        finally:
            self.driver.set_window_size(1100, 900)

    def test_3_drag_moves_the_stylus_with_the_window_holding_it(self):
        start, _, end = self.press_on_screen([(50, 60), (70, 80), (90, 100)])
        self.journal_has(f"posted 201 1 {self.point(*start)}")
        self.journal_has(f"posted 200 1 {self.point(*end)}")
        self.journal_has(f"posted 202 0 {self.point(*end)}")

    def test_4_hardware_button_reaches_the_device_as_its_key(self):
        self.driver.find_element("css selector", "#handheld button[data-key='app2']").click()
        self.journal_has("posted 100 C2 1")

    def test_5_typed_text_arrives(self):
        from selenium.webdriver.common.action_chains import ActionChains
        self.driver.find_element("id", "screen").click()
        ActionChains(self.driver).send_keys("ok").perform()
        self.journal_has("posted 102 6F 1")
        self.journal_has("posted 102 6B 1")

    def test_6_screen_updates_are_pushed(self):
        patch = self.device.run_probe("window", "Patch", "fill", "22AA44", "at", "100", "300", "40", "30")
        wait_for(lambda: self.pixel(110, 310) == (0x22, 0xAA, 0x44), "the new window on the page")
        self.assertEqual(self.pixel(99, 310), (0x33, 0x66, 0xCC))
        # What the window covered shows again once its program is gone.
        self.device.devctl("kill", patch)
        wait_for(lambda: self.pixel(110, 310) == (0x33, 0x66, 0xCC), "the window gone from the page")

    def test_7_rotation_turns_the_page_screen_and_its_taps(self):
        self.driver.find_element("id", "rotate").click()
        wait_for(lambda: self.screen_size() == (640, 480), "the landscape screen")
        wait_for(lambda: self.pixel(600, 10) == (0x33, 0x66, 0xCC), "the probe redrawn across the wide screen")
        self.driver.save_screenshot(os.path.join(options.artifacts, "viewer-vga-landscape.png"))
        [(x, y)] = self.press_on_screen([(600, 100)])
        self.journal_has(f"posted 201 1 {self.point(x, y)}")
        self.driver.find_element("id", "rotate").click()
        wait_for(lambda: self.screen_size() == (480, 640), "the portrait screen again")

    def test_8_panel_runs_commands_of_devctls_table_only(self):
        names = self.script("return Array.from(document.querySelectorAll('#commands .command')).map(c => c.dataset.command);")
        self.assertIn("clock", names)
        self.assertNotIn("shutdown", names)
        self.assertNotIn("push", names)
        self.driver.find_element("css selector", "[data-command='clock'] button").click()  # "now"
        output = wait_for(lambda: self.script(
            "const o = document.querySelector(\"[data-command='clock'] output\");"
            "return o.textContent.includes('tickCount') ? o.textContent : null;"), "the clock's answer")
        self.assertIn("localTime", output)

    def test_9_bad_messages_are_refused_and_the_device_lives_on(self):
        answers = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const socket = new WebSocket(`ws://${location.host}${location.pathname}ws`);
            const answers = [];
            socket.onmessage = (event) => {
              if (typeof event.data !== 'string') return;
              const message = JSON.parse(event.data);
              if (message.type === 'refused') answers.push(message.reason);
              if (answers.length === 3) socket.send('x'.repeat(20000));
            };
            socket.onopen = () => {
              socket.send('{"type":"command","id":1,"name":"shutdown","arguments":[]}');
              socket.send('not json');
              socket.send('{"type":"stylus","phase":"down","x":5}');
            };
            socket.onclose = (event) => done({ answers, code: event.code });
        """)
        self.assertEqual(answers["code"], 1009)
        reasons = answers["answers"]
        self.assertIn("'shutdown' is not a command of the viewer's panel", reasons)
        self.assertIn("not a JSON object", reasons)
        self.assertIn("stylus needs phase, x and y", reasons)
        self.assertIn("clock", self.device.devctl("status"))


class TokenTest(unittest.TestCase):
    """Requests without the run's token are refused before anything else."""

    @classmethod
    def setUpClass(cls):
        cls.device = Device("qvga")
        cls.viewer = Viewer(cls.device)

    @classmethod
    def tearDownClass(cls):
        cls.viewer.close()
        cls.device.close()

    def request(self, path, headers=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.viewer.port, timeout=10)
        try:
            connection.request("GET", path, headers=headers or {})
            response = connection.getresponse()
            return response.status, response.read().decode()
        finally:
            connection.close()

    def upgrade(self, path, origin=None):
        headers = {"Connection": "Upgrade", "Upgrade": "websocket", "Sec-WebSocket-Version": "13",
                   "Sec-WebSocket-Key": "dGhlIHNhbXBsZSBub25jZQ=="}
        if origin:
            headers["Origin"] = origin
        return self.request(path, headers)

    def test_requests_without_the_token_are_forbidden(self):
        wrong = "0" * len(self.viewer.token)
        for path in ("/", "/index.html", f"/{wrong}/", f"/{self.viewer.token[:-1]}/", f"/{wrong}/viewer.js",
                     f"/{self.viewer.token}x/"):
            status, body = self.request(path)
            self.assertEqual(status, 403, path)
            self.assertIn("token", body)

    def test_the_token_opens_the_page_and_the_socket(self):
        status, body = self.request(f"/{self.viewer.token}/")
        self.assertEqual(status, 200)
        self.assertIn("<canvas", body)
        self.assertEqual(self.request(f"/{self.viewer.token}/nothing.html")[0], 404)
        self.assertEqual(self.upgrade(f"/{self.viewer.token}/ws")[0], 101)

    def test_sockets_without_the_token_or_from_another_page_are_forbidden(self):
        self.assertEqual(self.upgrade("/ws")[0], 403)
        self.assertEqual(self.upgrade(f"/{'0' * len(self.viewer.token)}/ws")[0], 403)
        self.assertEqual(self.upgrade(f"/{self.viewer.token}/ws", origin="http://attacker.example")[0], 403)

    def test_listens_on_the_loopback_address_only(self):
        addresses = {info[4][0] for info in socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET)}
        for address in addresses - {"127.0.0.1"}:
            if address.startswith("127."):
                continue
            with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as client:
                client.settimeout(2)
                self.assertNotEqual(client.connect_ex((address, self.viewer.port)), 0, address)


def main():
    global options
    parser = argparse.ArgumentParser()
    parser.add_argument("--devctl", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--artifacts", required=True)
    options, rest = parser.parse_known_args()
    try:
        options.driver, profile = start_browser()
    except Exception as error:  # any failure to start is "Chromium cannot run here"
        print(f"skipped: headless Chromium cannot start here: {error}", file=sys.stderr)
        return SKIPPED
    try:
        suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__])
        result = unittest.TextTestRunner(verbosity=2).run(suite)
        return 0 if result.wasSuccessful() else 1
    finally:
        options.driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
