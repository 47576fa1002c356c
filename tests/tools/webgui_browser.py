#!/usr/bin/env python3
"""Drives the engine's web control page in headless Chromium.

Usage: webgui_browser.py PORT UID FRACTION

Opens the page through "localhost" (the page moves itself to 127.0.0.1),
waits until it has built its controls, lists them, clicks the Float
control of UID at FRACTION of its width and waits until the engine has
taken the change.

Prints "URL <url>", "CONTROL <uid> <type>" per control, "MOVED <text>"
with the control's read-out after the click and "SENT <count>" once the
engine answered the change; "ERROR ..." when a step failed (exit status 1).
"""
import sys
import tempfile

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


def attribute(name):
    return lambda d: d.execute_script("return document.body && document.body.getAttribute('%s')" % name)


def main():
    port, uid, fraction = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
    driver = start_browser(tempfile.mkdtemp(prefix="tess-webgui-"))
    ok = True
    try:
        driver.get("http://localhost:%d/" % port)
        WebDriverWait(driver, 60).until(lambda d: attribute("data-ready")(d) == "1")
        print("URL " + driver.current_url)
        for control in driver.find_elements(By.CSS_SELECTOR, ".control"):
            print("CONTROL %s %s" % (control.get_attribute("data-uid"), control.get_attribute("data-type")))
        bar = driver.find_element(By.CSS_SELECTOR, ".control[data-uid='%s'] .slider" % uid)
        # Offsets count from the element's centre.
        offset = int(bar.size["width"] * (fraction - 0.5))
        ActionChains(driver).move_to_element_with_offset(bar, offset, 0).click().perform()
        print("MOVED " + bar.find_element(By.CSS_SELECTOR, ".readout").text)
        WebDriverWait(driver, 60).until(lambda d: int(attribute("data-sent")(d) or 0) >= 1)
        print("SENT " + attribute("data-sent")(driver))
    except Exception as error:  # reported to the test, which says what failed
        print("ERROR %s: %s" % (type(error).__name__, error))
        ok = False
    finally:
        driver.quit()
    sys.stdout.flush()
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
