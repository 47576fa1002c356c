#!/usr/bin/env python3
"""Drives a player's web control page in headless Chromium.

Usage: webgui_browser.py UID FRACTION -- PLAYER ARGUMENTS...

Starts the browser first (the slow part), then the player (which must be
given "+webguiport 0"); reads the port from the player's log line
"Web GUI: listening on ADDRESS:PORT", opens the page through "localhost"
(the page moves itself to 127.0.0.1), lists its controls, clicks the Float
control of UID at FRACTION of its width and waits for the player to end.

Prints "URL <url>", "CONTROL <uid> <type>" per control, "MOVED <text>" with
the control's read-out after the click, the player's output between
"=== player" and "=== end", and "PLAYER_EXIT <code>". Exit status 0 when
every step worked.
"""
import os
import queue
import re
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--no-first-run", "--disable-extensions", "--disable-background-networking",
                     "--window-size=800,600", "--user-data-dir=" + profile):
        options.add_argument(argument)
    return webdriver.Chrome(service=Service(executable_path="/usr/bin/chromedriver"), options=options)


def main():
    if "--" not in sys.argv:
        sys.exit("usage: webgui_browser.py UID FRACTION -- PLAYER ARGUMENTS...")
    split = sys.argv.index("--")
    uid, fraction = sys.argv[1], float(sys.argv[2])
    player_command = sys.argv[split + 1:]

    profile = tempfile.mkdtemp(prefix="tess-webgui-")
    driver = start_browser(profile)
    lines = queue.Queue()
    output = []
    environment = dict(os.environ, TESSARINE_DEBUG_OUTPUT="1")
    player = subprocess.Popen(player_command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=environment)

    def read_player():
        for raw in player.stdout:
            line = raw.decode("utf-8", "replace")
            output.append(line)
            lines.put(line)
    reader = threading.Thread(target=read_player, daemon=True)
    reader.start()

    ok = True
    try:
        port = None
        deadline = time.monotonic() + 60
        while port is None and time.monotonic() < deadline:
            try:
                line = lines.get(timeout=0.5)
            except queue.Empty:
                if player.poll() is not None:
                    break
                continue
            found = re.search(r"Web GUI: listening on [0-9.]+:(\d+)", line)
            if found:
                port = int(found.group(1))
        if port is None:
            print("NO_PORT")
            ok = False
        else:
            driver.get("http://localhost:%d/" % port)
            WebDriverWait(driver, 20).until(
                lambda d: d.execute_script("return document.body && document.body.getAttribute('data-ready')") == "1")
            print("URL " + driver.current_url)
            for control in driver.find_elements(By.CSS_SELECTOR, ".control"):
                print("CONTROL %s %s" % (control.get_attribute("data-uid"), control.get_attribute("data-type")))
            bar = driver.find_element(By.CSS_SELECTOR, ".control[data-uid='%s'] .slider" % uid)
            width = bar.size["width"]
            # Offsets count from the element's centre.
            ActionChains(driver).move_to_element_with_offset(bar, int(width * (fraction - 0.5)), 0).click().perform()
            print("MOVED " + bar.find_element(By.CSS_SELECTOR, ".readout").text)
            sys.stdout.flush()
    except Exception as error:  # the report says what failed; the player is still waited for
        print("ERROR %s: %s" % (type(error).__name__, error))
        ok = False
    try:
        code = player.wait(timeout=120)
    except subprocess.TimeoutExpired:
        player.kill()
        code = player.wait()
        ok = False
    reader.join(timeout=5)
    driver.quit()
    print("=== player")
    print("".join(output), end="")
    print("=== end")
    print("PLAYER_EXIT %d" % code)
    sys.exit(0 if ok and code == 0 else 1)


if __name__ == "__main__":
    main()
