#!/usr/bin/env python3
"""Checks the web page edition in a real browser (headless Chromium).

    check_web_page.py --page PAGE --json DOC --search TERM --expect-rows N
                      --screenshots FOLDER

PAGE and DOC are the html and json editions of one run. The page's areas,
their titles and row counts must be the document's; no script from the BBS's
texts may run (the page's own is the only one) and a description holding a
script tag must show as text. Typing TERM into the search box must leave N
rows. Screenshots at a phone width and a desktop width go to FOLDER; their
paths are printed. Exit code 77: no browser to run (the check is skipped).
"""
import argparse
import json
import os
import shutil
import sys
import tempfile

SKIP = 77


def browser():
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.options import Options
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        print("SKIPPED: python3-selenium is not installed")
        sys.exit(SKIP)
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    driver = shutil.which("chromedriver")
    if not chromium or not driver:
        print("SKIPPED: chromium or chromium-driver is not installed")
        sys.exit(SKIP)
    profile = tempfile.mkdtemp(prefix="wickfold-chromium-")
    options = Options()
    options.binary_location = chromium
    for argument in ["--headless", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + profile,
                     "--window-size=1280,900"]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses root
    return webdriver.Chrome(service=Service(driver), options=options), profile


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--json", required=True)
    parser.add_argument("--search", required=True)
    parser.add_argument("--expect-rows", type=int, required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()
    with open(args.json, encoding="utf-8") as f:
        doc = json.load(f)

    driver, profile = browser()
    from selenium.webdriver.common.by import By

    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    try:
        driver.get("file://" + os.path.abspath(args.page))
        check(driver.title == (doc["system"] or "File list"),
              "title %r is not the system name" % driver.title)

        sections = driver.find_elements(By.CSS_SELECTOR, "main section")
        links = driver.find_elements(By.CSS_SELECTOR, "nav li a")
        check(len(sections) == len(doc["areas"]),
              "%d sections for %d areas" % (len(sections), len(doc["areas"])))
        check(len(links) == len(doc["areas"]),
              "%d index links for %d areas" % (len(links), len(doc["areas"])))
        for i, (section, area) in enumerate(zip(sections, doc["areas"])):
            title = section.find_element(By.TAG_NAME, "h2").get_attribute("textContent")
            check(title == (area["description"] or area["name"]),
                  "area %d is titled %r" % (i + 1, title))
            rows = section.find_elements(By.CSS_SELECTOR, "tbody tr")
            check(len(rows) == len(area["files"]),
                  "area %d has %d rows for %d files" % (i + 1, len(rows), len(area["files"])))
            target = links[i].get_attribute("href").split("#")[-1] if i < len(links) else ""
            check(target == section.get_attribute("id"),
                  "index link %d leads to %r" % (i + 1, target))

        # Texts from the BBS are shown, never run.
        check(driver.execute_script("return window.__wickfoldInjected === undefined"),
              "a script from the BBS's texts ran")
        check(driver.execute_script("return document.scripts.length") == 1,
              "the page holds a script besides its own")
        shown = driver.execute_script(
            "return Array.prototype.some.call(document.querySelectorAll('td'),"
            " function (td) { return td.textContent.indexOf('<script>') >= 0; })")
        check(shown, "the description holding <script> is not shown as text")

        # At each width: the search box filters the rows, the page is no
        # wider than the window, and a screenshot is taken.
        visible = ("return Array.prototype.filter.call(document.querySelectorAll("
                   "'tbody tr'), function (r) { return r.offsetParent !== null; }).length")
        every_row = sum(len(area["files"]) for area in doc["areas"])
        os.makedirs(args.screenshots, exist_ok=True)
        for name, width, height in [("phone", 390, 844), ("desktop", 1280, 900)]:
            driver.set_window_size(width, height)
            check(driver.execute_script(visible) == every_row,
                  "rows hidden before a search at %s width" % name)
            box = driver.find_element(By.ID, "search")
            box.send_keys(args.search)
            left = driver.execute_script(visible)
            check(left == args.expect_rows, "at %s width searching %r leaves %d rows, not %d"
                  % (name, args.search, left, args.expect_rows))
            box.clear()
            driver.execute_script(
                "document.getElementById('search').dispatchEvent(new Event('input'))")
            check(driver.execute_script(visible) == every_row,
                  "clearing the search hides rows at %s width" % name)
            inner = driver.execute_script("return window.innerWidth")
            wide = driver.execute_script("return document.documentElement.scrollWidth")
            check(wide <= inner, "at %s width the page is %d wide for %d" % (name, wide, inner))
            path = os.path.join(os.path.abspath(args.screenshots), "web-page-%s.png" % name)
            check(driver.save_screenshot(path), "no screenshot at " + path)
            print("screenshot (%s, %dx%d): %s" % (name, width, height, path))
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)

    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
