"""Opens `vd4625 page N --html` of every function in headless Chromium and
checks what the browser draws: the headline's logo on every page and no
class name or ProgID in what a person reads, the bars of the measured
values with their marks, the lamps lit or dark, the status page's pictures,
the online parameters' list texts and status icons in German and English,
the cold start page's commands as buttons, the characteristic editor's
boxes beside their captions with the refused entry red and its reason
written beside it, its two lines each with a legend entry of its own, a
German lower-case search that finds each parameter once, a trend's time
axis in times of day, and no number that is not finite anywhere in a
drawing.

  page_browser_check.py VD4625_PROGRAM

Only the standard library and the live frame check's WebDriver client.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "live"))
from frame_browser_check import (Failure, check_documentation_frame, keep_shot, kill_group,  # noqa: E402
                                 run_check, start_driver, wait_for)

LIMIT = 500


class Check:
    def __init__(self, program, work):
        self.program = program
        self.work = work
        self.driver_process = None
        self.browser = None
        self.env = dict(os.environ)
        self.env["VD4625_REGISTRY"] = os.path.join(work, "registry.reg")
        self.env.pop("VD4625_INSTALL", None)

    def page(self, name, args):
        """Writes the page's HTML; returns its path."""
        html = os.path.join(self.work, name + ".html")
        run = subprocess.run([self.program] + args + ["--html", html], cwd=self.work, env=self.env,
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        if run.returncode != 0 or not os.path.exists(html):
            raise Failure("%s: vd4625 %s ended %d: %s" % (name, " ".join(args), run.returncode,
                                                          run.stderr.decode("utf-8", "replace")))
        return html

    def start_browser(self):
        self.driver_process, self.browser = start_driver(self.work)

    def show(self, html):
        self.browser.open("file://" + html)
        wait_for("the page loaded", lambda: self.browser.script("return document.readyState;") == "complete")

    def js(self, source, *args):
        return self.browser.script(source, *args)

    # ---- what every page shows ----
    def every_page(self):
        for function in range(1, 15):
            html = self.show_function(function)
            texts = self.js("return Array.from(document.querySelectorAll('svg text')).map((t) => t.textContent);")
            numbers = self.js(
                "return Array.from(document.querySelectorAll('svg *')).flatMap((e) =>"
                " Array.from(e.attributes).map((a) => a.value)).filter((v) => /NaN|Infinity|nan|inf\\b/.test(v));")
            if numbers or any(re.search(r"NaN|Infinity|\bnan\b|\binf\b", t) for t in texts):
                raise Failure("function %d draws a number that is not finite: %r %r" % (function, numbers, texts))
            if any(re.fullmatch(r"1\d{9}(\.\d+)?", t) for t in texts):
                raise Failure("function %d labels an axis in raw seconds: %r" % (function, texts))
            logo = self.js("const l = document.querySelector('.headline svg[data-picture=\"logo\"]');"
                           "return l ? l.getBoundingClientRect().width : 0;")
            if self.js("return !!document.querySelector('header.headline .logo');") and not logo > 0:
                raise Failure("function %d's logo is not drawn" % function)
            # What a person reads names the function, never the page's class.
            shown = self.js("return document.title + '\\n' + document.body.innerText;")
            named = re.findall(r"\bctl[A-Z]\w*|VD4625FDT\.\w+", shown)
            if named:
                raise Failure("function %d shows class names %r" % (function, sorted(set(named))))
            print("ok: function %d (%s) draws %d pictures, %d icons, %d bars" % (
                function, os.path.basename(html),
                self.js("return document.querySelectorAll('svg.pic').length;"),
                self.js("return document.querySelectorAll('svg.status-icon').length;"),
                self.js("return document.querySelectorAll('svg.bar').length;")))

    def show_function(self, function):
        html = self.page("f%d" % function, ["page", str(function), "--do", "upload"])
        self.show(html)
        return html

    # ---- the pages one by one ----
    def measured(self):
        self.show(self.page("measure", ["page", "4", "--do", "upload", "--do", "wait 5s"]))
        bars = self.js(
            "return Array.from(document.querySelectorAll('.bar-control')).map((b) => {"
            " const svg = b.querySelector('svg.bar'); const v = svg.querySelector('rect.value');"
            " return [b.dataset.name, b.dataset.value, v.getBBox().width > 0, getComputedStyle(v).fill,"
            "  svg.querySelectorAll('line.mark').length, getComputedStyle(svg.querySelector('line.mark')).stroke,"
            "  Array.from(svg.querySelectorAll('text.tick')).map((t) => t.textContent),"
            "  svg.getBoundingClientRect().width > 100]; });")
        expected = [
            ["barW", "50", True, "rgb(0, 0, 255)", 2, "rgb(255, 0, 0)", ["-10", "55", "120"], True],
            ["barX", "49.8", True, "rgb(0, 192, 0)", 2, "rgb(255, 0, 0)", ["-10", "55", "120"], True],
            ["barE", "0.2", True, "rgb(255, 255, 0)", 2, "rgb(255, 0, 0)", ["-10", "0", "10"], True],
        ]
        if bars != expected:
            raise Failure("the measured values' bars are %r, not %r" % (bars, expected))
        zero = self.js("return document.querySelectorAll('[data-name=\"barE\"] line.zero').length;")
        if zero != 1:
            raise Failure("the deviation's bar draws %d zero lines" % zero)
        lamp = self.js("const p = document.querySelector('[data-name=\"picLED(5)\"]');"
                       "return [p.dataset.state, p.title, getComputedStyle(p.querySelector('circle')).fill,"
                       " p.querySelector('svg').getBoundingClientRect().width];")
        if lamp != ["off", "off", "rgb(0, 255, 0)", 16]:
            raise Failure("the fault lamp shows %r, not dark (green)" % lamp)
        choice = self.js("const s = document.querySelector('[data-name=\"ctlParameter(9)\"] select.value');"
                         "return s ? s.options[s.selectedIndex].textContent : null;")
        if choice != "Automatic":
            raise Failure("the operating mode shows %r, not Automatic" % choice)
        print("ok: function 4 draws three bars with their marks, the lamp dark and the mode's text")

    def status(self):
        # A device that reports a primary variable out of limits and a
        # malfunction: bits 0 and 7 of its status.
        profile = os.path.join(self.work, "status.xml")
        with open(profile, "w") as f:
            f.write('<DeviceProfile version="1"><Status deviceStatus="129"/></DeviceProfile>\n')
        self.show(self.page("status", ["page", "6", "--device-profile", profile]))
        pictures = self.js(
            "return Array.from(document.querySelectorAll('[data-name^=\"imgStatus\"]')).map((p) =>"
            " [p.dataset.name, p.dataset.state, getComputedStyle(p.querySelector('circle')).fill]);")
        on = [p for p in pictures if p[1] == "on"]
        off = [p for p in pictures if p[1] == "off"]
        if [p[0] for p in on] != ["imgStatus(0)", "imgStatus(7)"] or len(on) + len(off) != len(pictures) \
                or any(p[2] != "rgb(224, 0, 0)" for p in on) or any(p[2] != "rgb(90, 90, 90)" for p in off):
            raise Failure("the status pictures are %r" % pictures)
        print("ok: function 6 lights %d of its %d status pictures red, the others dark" % (len(on), len(pictures)))

    def parameters(self):
        for lang, linear, tip, mode in (("en", "Linear", "Value read from the device", "Characteristic"),
                                        ("de", "Linear", "Aus dem Gerät gelesener Wert", "Kennlinienauswahl")):
            self.show(self.page("online_" + lang, ["--lang", lang, "page", "7", "--do", "upload"]))
            shown = self.js(
                "const f = document.querySelector('[data-name=\"ctlParameter(7)\"]');"
                "const s = f.querySelector('select.value'); const i = f.querySelector('[data-icon]');"
                "return [f.querySelector('label').textContent, s.options[s.selectedIndex].textContent,"
                " Array.from(s.options).length, i.dataset.icon, i.title,"
                " i.querySelector('svg').getBoundingClientRect().width];")
            if shown != [mode, linear, 4, "OnlineValue", tip, 16]:
                raise Failure("%s: the characteristic field shows %r" % (lang, shown))
            icons = self.js("return document.querySelectorAll('.field [data-icon] svg.status-icon').length;")
            fields = self.js("return document.querySelectorAll('.field').length;")
            if icons != fields:
                raise Failure("%s: %d of %d fields draw their status icon" % (lang, icons, fields))
            print("ok: function 7 in %s shows %r with the icon titled %r" % (lang, linear, tip))
        direction = self.js("const s = document.querySelector('[data-name=\"ctlParameter(8)\"] select.value');"
                            "return s.options[s.selectedIndex].textContent;")
        if not direction or direction.strip() in ("", "0"):
            raise Failure("the direction of action shows %r" % direction)

    def commands(self):
        """The cold start page's four commands are buttons carrying their labels."""
        self.show(self.page("reset", ["page", "9"]))
        buttons = self.js(
            "return Array.from(document.querySelectorAll('.field.command')).map((f) =>"
            " [f.dataset.name, f.querySelector('button').textContent, f.querySelector('button').disabled,"
            "  f.querySelectorAll('input, .value').length]);")
        expected = [["ctlParameter(2)", "Reset travel integral", False, 0],
                    ["ctlParameter(3)", "Reset control loop fault", False, 0],
                    ["ctlParameter(4)", "Reset 'configuration changed'", False, 0],
                    ["ctlParameter(5)", "Perform cold start", False, 0]]
        if buttons != expected:
            raise Failure("the cold start page's commands are %r, not %r" % (buttons, expected))
        caption = self.js("return document.querySelector('[data-name=\"frmReset\"] legend').textContent;")
        if caption != "R\u00fccksetzen":
            raise Failure("the cold start page's frame reads %r" % caption)
        print("ok: function 9 shows its four commands as buttons")

    def search(self):
        """A German search in lower case finds the fields with capitals, each once."""
        for typed in ("\u00fcbersetzung", "\u00dcBERSETZUNG"):
            self.show(self.page("search", ["--lang", "de", "page", "14", "--do", "search " + typed]))
            hits = self.js("return Array.from(document.querySelectorAll('.hits li')).map((h) =>"
                           " [h.querySelector('.label').textContent, h.querySelector('.where').textContent, h.title]);")
            labels = [h[0] for h in hits]
            if labels != ["\u00dcbersetzung Code", "\u00dcbersetzung L\u00e4nge"]:
                raise Failure("%r finds %r" % (typed, hits))
            if len(set((h[0], h[1]) for h in hits)) != len(hits) or any("&" in h[0] for h in hits):
                raise Failure("%r lists a hit twice or with its mark: %r" % (typed, hits))
            if hits[0][1] != "Offline-Parametrierung \u203a Inbetriebnahme \u203a Inbetriebnahme" \
                    or hits[0][2] != "SC130Tr2/Par1":
                raise Failure("the first hit reads %r" % hits[0])
        print("ok: a German search in lower case or capitals finds %r once each" % labels)

    def editor(self):
        self.show(self.page("editor", ["page", "2", "--do", "tab 2", "--do", "click cmdNext",
                                       "--do", "set txtParX=abc", "--do", "click cmdNext"]))
        box = self.js("const t = document.querySelector('input[data-name=\"txtParX\"]');"
                      "return [t.value, getComputedStyle(t).color, t.title];")
        if box != ["abc", "rgb(255, 0, 0)", "The entry is not a number."]:
            raise Failure("the refused entry shows %r, not red with its tooltip" % box)
        # Each caption, box and unit on one row, x beside y; the reason beside its box.
        places = self.js(
            "const r = (css) => { const e = document.querySelector(css); if (!e) return null;"
            " const b = e.getBoundingClientRect(); return [b.left, b.right, b.top, b.bottom]; };"
            "return ['[data-name=\"lblParX\"]', 'input[data-name=\"txtParX\"]', '[data-name=\"lblUnitX\"]',"
            " '.entry .reason', '[data-name=\"lblParY\"]', 'input[data-name=\"txtParY\"]',"
            " '[data-name=\"lblUnitY\"]'].map(r);")
        if any(p is None for p in places):
            raise Failure("the editor lacks a caption, box, unit or reason: %r" % places)
        middle = lambda p: (p[2] + p[3]) / 2
        row = middle(places[1])
        if any(abs(middle(p) - row) > 6 for p in places):
            raise Failure("the editor's captions, boxes and units are not on one row: %r" % places)
        if not all(places[i][1] <= places[i + 1][0] + 1 for i in range(len(places) - 1)):
            raise Failure("the editor's captions, boxes and units are not side by side in order: %r" % places)
        reason = self.js("return document.querySelector('.entry .reason').textContent;")
        if reason != "The entry is not a number.":
            raise Failure("the refused entry's reason beside it reads %r" % reason)
        legend = self.js(
            "return Array.from(document.querySelectorAll('.trend line.legend-line')).map((l) =>"
            " [getComputedStyle(l).stroke, l.nextElementSibling.textContent]);")
        lines = self.js("return Array.from(document.querySelectorAll('.trend polyline')).map((l) =>"
                        " [l.getAttribute('class'), getComputedStyle(l).stroke]);")
        if len(legend) != 2 or legend[0][0] == legend[1][0] \
                or sorted(set(stroke for _, stroke in lines)) != sorted(stroke for stroke, _ in legend):
            raise Failure("the characteristic's lines %r do not match two legend entries %r" % (lines, legend))
        ticks = self.js("return Array.from(document.querySelectorAll('.trend text.tick')).map((t) => t.textContent);")
        if ticks != ["0", "50", "100"]:
            raise Failure("the characteristic's x axis reads %r, not 0 .. 100" % ticks)
        print("ok: the characteristic editor shows the refused entry red with its tooltip, its axis 0 .. 100")

    def trend(self):
        self.show(self.page("trend", ["page", "5", "--do", "upload"]))
        ticks = self.js("return Array.from(document.querySelectorAll('.trend text.tick')).map((t) => t.textContent);")
        if len(ticks) != 3 or not all(re.fullmatch(r"\d\d:\d\d:\d\d", t) for t in ticks):
            raise Failure("a fresh trend labels its time axis %r" % ticks)
        print("ok: a fresh trend labels its time axis %r" % ticks)

    def documentation(self):
        """Page 13 holds the documentation in its browser's frame."""
        for lang in ("en", "de"):
            self.show(self.page("doc_" + lang, ["page", "13", "--lang", lang, "--do", "upload"]))
            check_documentation_frame(self.browser, '.browser[data-browser="wwwPrint"] iframe', lang)
            keep_shot(self.browser, "page_documentation_" + lang)
            print("ok: page 13 in %s shows the documentation in its place" % lang)

    def run(self):
        self.start_browser()
        self.every_page()
        self.measured()
        self.status()
        self.parameters()
        self.commands()
        self.search()
        self.editor()
        self.trend()
        self.documentation()

    def cleanup(self):
        if self.browser:
            self.browser.quit()
        kill_group(self.driver_process)


def main():
    return run_check(Check, "page_browser_check.py", "page_check_", LIMIT,
                     "every page draws its controls in the browser")


if __name__ == "__main__":
    sys.exit(main())
