#!/usr/bin/env python3
"""Checks the web page edition in a real browser (headless Chromium).

    check_web_page.py --page PAGE --json DOC --search TERM --expect-rows N
                      --screenshots FOLDER [--empty-page PAGE --empty-text TEXT]

PAGE and DOC are the html and json editions of one run. The page's areas,
their titles and row counts must be the document's; no script from the BBS's
texts may run (the page's own is the only one) and a description holding a
script tag must show as text. At a phone width and a desktop width: typing
TERM into the search box must leave N rows, and the index, the areas' totals
and the grand totals must count the files shown (their sizes from DOC); a
search that matches nothing must say so; the page must be no wider than the
window (a long line of the header scrolls inside its box); the figures'
columns must have the same widths in every area and hold their figures on
one line; a phone's row must read its downloads as "Downloads: N".
--empty-page is a page without areas, which must show TEXT where the index
would be. Screenshots go to FOLDER; their paths are printed. Exit code 77:
no browser to run (the check is skipped).
"""
import argparse
import json
import os
import re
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
    parser.add_argument("--empty-page")
    parser.add_argument("--empty-text")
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

        # At each width: the search box filters the rows and the counts
        # follow it, the page is no wider than the window, the columns line
        # up, and a screenshot is taken.
        visible = ("return Array.prototype.filter.call(document.querySelectorAll("
                   "'tbody tr'), function (r) { return r.offsetParent !== null; }).length")
        every_row = sum(len(area["files"]) for area in doc["areas"])
        sizes = [{f["name"]: f["size"] for f in area["files"]} for area in doc["areas"]]
        os.makedirs(args.screenshots, exist_ok=True)

        def shown(selector):
            """The texts of the elements shown, pseudo-elements' content included."""
            return driver.execute_script(
                "return Array.prototype.filter.call(document.querySelectorAll(arguments[0]),"
                " function (e) { return e.offsetParent !== null; }).map(function (e) {"
                "  function pseudo(which) {"
                "    var c = getComputedStyle(e, which).content;"
                "    return c && c !== 'none' && c !== 'normal' ? JSON.parse(c) : ''; }"
                "  return pseudo('::before') + e.textContent + pseudo('::after'); })",
                selector)

        def search(text):
            box = driver.find_element(By.ID, "search")
            box.clear()
            box.send_keys(text)
            driver.execute_script(
                "document.getElementById('search').dispatchEvent(new Event('input'))")

        def counted(n, noun="file"):
            return "{:,} {}{}".format(n, noun, "" if n == 1 else "s")

        unsearched = None
        for name, width, height in [("phone", 360, 800), ("desktop", 1280, 900)]:
            driver.set_window_size(width, height)
            inner = driver.execute_script("return window.innerWidth")
            check(driver.execute_script(visible) == every_row,
                  "rows hidden before a search at %s width" % name)
            texts = shown("nav li, p.totals, p.grand")
            unsearched = unsearched or texts
            check(texts == unsearched, "the counts change with the width at %s" % name)
            check(shown("#no-match") == [], "at %s width a message stands without a search"
                  % name)

            search(args.search)
            left = driver.execute_script(visible)
            check(left == args.expect_rows, "at %s width searching %r leaves %d rows, not %d"
                  % (name, args.search, left, args.expect_rows))
            # The counts are the files shown and their sizes in the document.
            expected_items, expected_totals = [], []
            all_files = all_bytes = 0
            for section in driver.find_elements(By.CSS_SELECTOR, "main section"):
                if not section.is_displayed():
                    continue
                number = int(section.get_attribute("id").split("-")[-1])
                names = driver.execute_script(
                    "return Array.prototype.filter.call(arguments[0].querySelectorAll("
                    "'tbody tr'), function (r) { return r.offsetParent !== null; })"
                    ".map(function (r) { return r.cells[0].textContent; })", section)
                size = sum(sizes[number - 1].get(n, 0) for n in names)
                verb = "matches" if len(names) == 1 else "match"
                expected_items.append("%s (%s %s)" % (
                    doc["areas"][number - 1]["description"] or doc["areas"][number - 1]["name"],
                    counted(len(names)), verb))
                expected_totals.append("> %s using %s bytes in this area %s the search."
                                       % (counted(len(names)), "{:,}".format(size), verb))
                all_files += len(names)
                all_bytes += size
            check(shown("nav li") == expected_items,
                  "at %s width the index reads %r while searching, not %r"
                  % (name, shown("nav li"), expected_items))
            check(shown("p.totals") == expected_totals,
                  "at %s width the areas' totals read %r while searching, not %r"
                  % (name, shown("p.totals"), expected_totals))
            grand = "For a total of %s using %s bytes matching the search" % (
                counted(all_files), "{:,}".format(all_bytes))
            check(shown("p.grand") == [grand], "at %s width the grand totals read %r, not %r"
                  % (name, shown("p.grand"), grand))
            check(shown("#no-match") == [], "at %s width a search that matches says it "
                  "matches nothing" % name)

            # A search that matches nothing says so, plainly.
            search("zq" * 8)
            check(driver.execute_script(visible) == 0,
                  "at %s width a search for nothing leaves rows" % name)
            check(shown("#no-match") == ["No file matches the search."],
                  "at %s width a search for nothing shows %r" % (name, shown("#no-match")))
            check(shown("main section") == [] and shown("nav li") == [],
                  "at %s width a search for nothing leaves areas shown" % name)

            search("")
            check(driver.execute_script(visible) == every_row,
                  "clearing the search hides rows at %s width" % name)
            check(shown("nav li, p.totals, p.grand") == unsearched,
                  "clearing the search leaves the counts changed at %s width" % name)
            check(shown("#no-match") == [], "clearing the search leaves the message at %s"
                  % name)

            wide = driver.execute_script("return document.documentElement.scrollWidth")
            check(wide <= inner, "at %s width the page is %d wide for %d" % (name, wide, inner))
            # A preformatted block scrolls inside its box.
            for i, box in enumerate(driver.execute_script(
                    "return Array.prototype.map.call(document.querySelectorAll('pre'),"
                    " function (p) { var r = p.getBoundingClientRect(); return {right:"
                    " r.right, scroll: p.scrollWidth, client: p.clientWidth, longest:"
                    " Math.max.apply(null, p.textContent.split('\\n').map(function (l) {"
                    " return l.length; }))}; })")):
                check(box["right"] <= inner, "at %s width block %d ends at %d for %d"
                      % (name, i + 1, box["right"], inner))
                if name == "phone" and box["longest"] > 60:
                    check(box["scroll"] > box["client"],
                          "at phone width block %d's long lines do not scroll" % (i + 1))

            if name == "desktop":
                # Every table's columns where the first's are.
                columns = driver.execute_script(
                    "return Array.prototype.map.call(document.querySelectorAll('table'),"
                    " function (t) { return Array.prototype.map.call(t.querySelectorAll("
                    "'thead th'), function (th) { var r = th.getBoundingClientRect();"
                    " return [Math.round(r.left * 2) / 2, Math.round(r.width * 2) / 2];"
                    " }); })")
                for i, table in enumerate(columns[1:]):
                    check(table == columns[0], "table %d's columns %r are not table 1's %r"
                          % (i + 2, table, columns[0]))
                # The name and the figures each on one line.
                broken = driver.execute_script(
                    "return Array.prototype.filter.call(document.querySelectorAll("
                    "'tbody td:nth-child(-n+5)'), function (td) { var r ="
                    " document.createRange(); r.selectNodeContents(td);"
                    " return r.getClientRects().length > 1; }).map(function (td) {"
                    " return td.textContent; })")
                check(broken == [], "cells broken across lines: %r" % broken)
            # Downloads read the same whatever the number.
            pattern = r"-?[\d,]+" if name == "desktop" else r"Downloads: -?[\d,]+"
            misread = [t for t in shown("tbody td:nth-child(5)") if not re.fullmatch(pattern, t)]
            check(misread == [], "at %s width download counts read %r" % (name, misread[:3]))
            path = os.path.join(os.path.abspath(args.screenshots), "web-page-%s.png" % name)
            check(driver.save_screenshot(path), "no screenshot at " + path)
            print("screenshot (%s, %dx%d): %s" % (name, width, height, path))

        # A page without areas says why where the index would be.
        if args.empty_page:
            driver.get("file://" + os.path.abspath(args.empty_page))
            for name, width, height in [("phone", 360, 800), ("desktop", 1280, 900)]:
                driver.set_window_size(width, height)
                said = shown("nav p")
                check(said == [args.empty_text], "at %s width the page without areas says "
                      "%r, not %r" % (name, said, args.empty_text))
                wide = driver.execute_script("return document.documentElement.scrollWidth")
                inner = driver.execute_script("return window.innerWidth")
                check(wide <= inner, "at %s width the page without areas is %d wide for %d"
                      % (name, wide, inner))
                path = os.path.join(os.path.abspath(args.screenshots),
                                    "web-page-empty-%s.png" % name)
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
