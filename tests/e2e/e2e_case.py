"""The base of the end-to-end cases: one program run per case, in a folder
of its own, and the gestures a person makes on Taskmere's windows."""

import os
import shutil
import subprocess
import tempfile
import unicodedata
import unittest

from taskmere_app import TASK_DIALOG, Taskmere, project_caption
from xsession import E2EError, wait_until


class Context:
    """Set by the runner before any case runs."""
    session = None
    binary = None
    guide = None
    build_dir = None
    shots_dir = None
    tmp_root = None


# Where the welcome window's controls are, in twips from its top left corner
# (15 twips to the pixel at 96 dots per inch).
WELCOME_CHECK_BOX_LABEL = (120 + 270 + 900, 120 + 1200 + 127)
WELCOME_LIST_TOP = 120 + 2760 + 360


def twips(value, scale=1):
    return round(value * scale / 15)


class E2ECase(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.session = Context.session
        self.workdir = tempfile.mkdtemp(prefix="case.", dir=Context.tmp_root)
        name = self.id().rsplit(".", 1)[-1].removeprefix("test_")
        self.app = Taskmere(self.session, self.workdir, Context.binary, Context.guide, Context.shots_dir, name)
        self.addCleanup(shutil.rmtree, self.workdir, True)
        self.addCleanup(self.app.stop)

    def tearDown(self):
        # The last picture shows what the screen held when the case ended,
        # which is what a failure needs explained.
        try:
            if self.app.running():
                self.app.shot("end")
        except (E2EError, OSError, subprocess.SubprocessError):
            pass

    # --- gestures ------------------------------------------------------------

    def key(self, window, *keys):
        self.session.key(window, *keys)

    def type(self, window, text):
        self.session.type(window, text)

    def click(self, window, x, y, **kwargs):
        self.session.click(window, x, y, **kwargs)

    def answer(self, title, key, shot=None):
        """Waits for a message box, keeps its picture, answers it with a key."""
        box = self.app.wait_window(title)
        self.app.shot(shot or title.rstrip("?!").replace(" ", "-").replace("(", "").replace(")", "").lower())
        self.key(box, key)
        self.session.wait_no_window(title)

    def close_box(self, window):
        """Clicks the close button at the right end of the window's title bar."""
        x, y, w, _ = self.session.geometry(window)
        self.session.click_screen(x + w - 8, y - 10)

    def create_project(self, welcome, name, default_list=True):
        """Types the name into the focused name box, unticks the default
        list with a click where asked, and presses Alt+C."""
        self.type(welcome, name)
        if not default_list:
            self.click(welcome, *map(twips, WELCOME_CHECK_BOX_LABEL))
        self.app.shot("welcome-" + name.strip().replace(" ", "-").lower())
        self.key(welcome, "alt+c")

    def double_click_first_project(self, welcome):
        """Double-clicks the first row of the welcome window's project list.
        That row starts selected, so its colour is the highlight's."""
        x = twips(120 + 240 + 600)

        def first_row_top():
            # Captured anew each time: a window just shown may not be painted yet.
            image = self.session.capture(welcome)
            return next((y for y in range(twips(WELCOME_LIST_TOP) - 10, image.height)
                         if _row_colour(image.pixel(x, y))), None)
        top = wait_until(first_row_top, what="the project list's rows")
        self.click(welcome, x, top + 8, double=True)

    def task_rows(self, window, count):
        rows = wait_until(lambda: (r := self.app.task_rows(window)) and len(r) >= count and r,
                          what=f"{count} rows in the task list")
        return rows

    def row_ticked(self, window, box):
        """Whether the check box around a point shows a tick: a ticked box
        has dark pixels inside it."""
        image = self.session.capture(window)
        cx, cy = box
        dark = sum(1 for x in range(cx - 4, cx + 5) for y in range(cy - 4, cy + 5)
                   if sum(image.pixel(x, y)) < 3 * 100)
        return dark >= 4

    def progress_fill(self, window):
        """The share of the grey progress bar that the green fill covers."""
        image = self.session.capture(window)
        best = (0, 0)
        for y in range(min(image.height, twips(2000))):
            green = grey = 0
            for x in range(image.width):
                p = image.pixel(x, y)
                if p == (204, 238, 204):
                    green += 1
                elif p == (192, 192, 192):
                    grey += 1
            if green + grey > sum(best):
                best = (green, grey)
        if sum(best) < 50:
            raise E2EError("no progress bar in the project window")
        return best[0] / sum(best)

    def print_to_pdf(self, project_window, pdf_path):
        """Ctrl+P; with no printer installed, the program asks for a PDF file."""
        self.key(project_window, "ctrl+p")
        dialog = self.app.wait_window("Print Task List to PDF")
        self.app.shot("print-to-pdf")
        self.type(dialog, pdf_path)
        self.key(dialog, "Return")
        self.session.wait_no_window("Print Task List to PDF")
        wait_until(lambda: _complete_pdf(pdf_path), what="a complete PDF file at " + pdf_path)
        text = wait_until(lambda: _pdf_text(pdf_path), what="the PDF to hold text")
        # pdftotext gives ligatures as single characters ("ﬃ").
        return " ".join(unicodedata.normalize("NFKC", text).split())

    # --- checks --------------------------------------------------------------

    def assertEventually(self, probe, expected, what, timeout=15):
        """The window is repainted after the change that the last gesture made,
        so what it shows is awaited, not looked at once."""
        seen = []

        def matches():
            seen.append(probe())
            return expected(seen[-1]) if callable(expected) else seen[-1] == expected

        try:
            wait_until(matches, timeout, what)
            problem = None
        except E2EError:
            problem = f"{what}: still {seen[-1]!r} after {timeout} s"
        if problem:
            self.fail(problem)

    def assertTicks(self, window, rows, ticked):
        """Which of the given check boxes show a tick."""
        self.assertEventually(lambda: [i for i, box in enumerate(rows) if self.row_ticked(window, box)], ticked,
                              "ticked rows")

    def assertFill(self, window, share, what="the green share of the progress bar"):
        self.assertEventually(lambda: round(self.progress_fill(window), 3), lambda v: abs(v - share) <= 0.01, what)

    def assertRowCount(self, window, count):
        self.assertEventually(lambda: len(self.app.task_rows(window)), count, "rows in the task list")

    def assertCaption(self, window, file_name, dirty=False):
        try:
            self.session.wait_title(window, project_caption(file_name, dirty), timeout=15)
            problem = None
        except E2EError as error:
            problem = str(error)
        if problem:
            self.fail(problem)

    def assertAttributeOrder(self, element, names):
        self.assertEqual(list(element.attrib), names, f"attribute order of {element.tag} {dict(element.attrib)}")

    def open_task_dialog(self, window, key):
        self.key(window, key)
        return self.app.wait_window(TASK_DIALOG)


def _row_colour(pixel):
    """White, or a highlight far from the window's greys and the text's black."""
    return pixel == (255, 255, 255) or max(pixel) - min(pixel) > 80


def _complete_pdf(path):
    """A PDF is written front to back; its trailer comes last."""
    try:
        with open(path, "rb") as f:
            return f.read().rstrip().endswith(b"%%EOF")
    except OSError:
        return False


def _pdf_text(path):
    result = subprocess.run(["pdftotext", "-layout", path, "-"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    return result.stdout if result.returncode == 0 and result.stdout.strip() else None
