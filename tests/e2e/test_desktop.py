"""Taskmere as a Linux desktop meets it: the command line, the file type
and the desktop's opener, Open and F1 in the welcome window, and where a
PDF printout goes."""

import os
import re
import shutil
import subprocess

from e2e_case import Context, E2ECase
from taskmere_app import WELCOME, project_caption
from test_taskmere import write_project
from xsession import kill_group, wait_until

BUILDING = "Baustelle Küche Ærø.tlx"
# Typed into a dialog: xdotool gives some capitals outside ASCII in lower case.
TYPED = "küche смета ærø.tlx"
MIME_TYPE = "application/x-taskmere-project"


def terminal_run(args, env=None):
    """The program run from a terminal without any display."""
    env = {k: v for k, v in (env or os.environ).items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    return subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=30)


class CommandLine(E2ECase):
    def test_help_version_and_a_bad_option_in_a_terminal(self):
        version = terminal_run([self.app.executable, "--version"])
        self.assertEqual((version.returncode, version.stdout, version.stderr), (0, "Taskmere 1.0\n", ""))
        usage = terminal_run([self.app.executable, "--help"])
        self.assertEqual((usage.returncode, usage.stderr), (0, ""))
        self.assertTrue(usage.stdout.startswith("Usage: taskmere [OPTION]... [FILE.tlx]...\n"), usage.stdout)
        bad = terminal_run([self.app.executable, "--colour=blue", BUILDING])
        self.assertEqual((bad.returncode, bad.stdout), (2, ""))
        lines = bad.stderr.splitlines()
        self.assertEqual(lines[0], "taskmere: Unknown option 'colour'.")
        self.assertEqual(lines[1], usage.stdout.splitlines()[0])
        print(f"\n--version: {version.stdout!r}\n--help:\n{usage.stdout}--colour=blue (status {bad.returncode}):\n"
              f"{bad.stderr}", flush=True)
        self.assertFalse(os.path.exists(self.app.projects), "a terminal answer made a projects folder")

    def test_named_project_opens_and_main_menu_leads_to_welcome(self):
        elsewhere = os.path.join(self.workdir, "Mail attachments Почта")
        os.makedirs(elsewhere)
        write_project(os.path.join(elsewhere, BUILDING), "Baustelle", [("Fliesen für die Wand", 1), ("Смета", 0)], 3)
        # Named relative to the folder it is started in, with Qt's own options beside it.
        app = self.app.start(args=["-style", "fusion", BUILDING], cwd=elsewhere)
        project = app.project_window(BUILDING)
        app.shot("named-project")
        self.assertTicks(project, self.task_rows(project, 2), [0])
        self.assertEqual(self.session.windows("^" + WELCOME + "$"), [])
        self.key(project, "ctrl+m")
        app.welcome()
        self.assertEqual(os.listdir(elsewhere), [BUILDING])

    def test_file_that_cannot_be_opened_then_the_welcome_window(self):
        missing = os.path.join(self.workdir, "庭の計画.tlx")
        app = self.app.start(args=[missing])
        self.answer("Project Not Opened", "Return", shot="project-not-opened")
        app.welcome()
        self.assertFalse(os.path.exists(missing))

    def test_several_files_the_first_opens_and_the_others_are_named(self):
        names = ["Garden.tlx", "Kitchen.tlx", "Ремонт.tlx"]
        for name in names:
            write_project(os.path.join(self.workdir, name), name[:-4], [("Dig", 0)], 2)
        app = self.app.start(args=[os.path.join(self.workdir, n) for n in names])
        project = app.project_window("Garden.tlx")
        self.answer("Projects Not Opened", "Return", shot="projects-not-opened")
        self.assertCaption(project, "Garden.tlx")

    def test_second_copy_on_an_open_project_brings_its_window_forward(self):
        building = os.path.join(self.workdir, BUILDING)
        garden = os.path.join(self.workdir, "Garten 庭.tlx")
        write_project(building, "Baustelle", [("Fliesen für die Wand", 0)], 2)
        write_project(garden, "Garten", [("Umgraben", 0)], 2)
        app = self.app.start(args=[building])
        project = app.project_window(BUILDING)
        # Another copy's window takes the front.
        other = subprocess.Popen([app.executable, garden], env=app.env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            in_front = self.session.wait_window(project_caption("Garten 庭.tlx"))
            wait_until(lambda: self.session.active_window() == in_front, what="the other project's window in front")
            again = subprocess.run([app.executable, building], env=app.env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True, timeout=30)
            self.assertEqual((again.returncode, again.stdout), (0, ""), again.stderr)
            wait_until(lambda: self.session.active_window() == project, what="the project's window to come forward")
            app.shot("second-copy-brought-forward")
            self.assertEqual(self.session.windows("^" + re.escape(project_caption(BUILDING)) + "$"), [project])
        finally:
            kill_group(other)


class WelcomeOpenAndHelp(E2ECase):
    def test_ctrl_o_and_f1_in_the_welcome_window(self):
        app = self.app.start()
        welcome = app.welcome()
        app.shot("welcome-with-open-button")
        self.key(welcome, "F1")
        self.assertEqual(wait_until(app.opened, what="the desktop to be asked to open the guide"),
                         ["file://" + os.path.join(app.folder, "TaskmereGuide.html")])

        saved_elsewhere = os.path.join(self.workdir, "Saved elsewhere")
        os.makedirs(saved_elsewhere)
        path = os.path.join(saved_elsewhere, TYPED)
        write_project(path, "Küche", [("Fliesen", 0), ("Смета", 1)], 3)
        self.key(welcome, "ctrl+o")
        dialog = app.wait_window("Select Project to Load")
        app.shot("open-dialog")
        self.type(dialog, path)
        self.key(dialog, "Return")
        project = app.project_window(TYPED)
        self.assertTicks(project, self.task_rows(project, 2), [1])
        self.assertEqual(self.session.windows("^" + WELCOME + "$"), [])


class PdfPrintout(E2ECase):
    def test_pdf_starts_in_documents_named_after_the_project(self):
        home = os.path.join(self.workdir, "home")
        documents = os.path.join(home, "Documents")
        os.makedirs(documents)
        app = self.app.start(extra_env={"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config")})
        self.create_project(app.welcome(), "Garden Plan")
        project = app.project_window("Garden Plan.tlx")
        self.key(project, "ctrl+p")
        dialog = app.wait_window("Print Task List to PDF")
        app.shot("pdf-dialog")
        # The offered folder and name, taken as they are.
        self.key(dialog, "Return")
        self.session.wait_no_window("Print Task List to PDF")
        pdf = os.path.join(documents, "Garden Plan.pdf")
        wait_until(lambda: os.path.isfile(pdf) and open(pdf, "rb").read().rstrip().endswith(b"%%EOF"),
                   what="the PDF in Documents")
        app.shot("saved-to")
        info = subprocess.run(["pdfinfo", pdf], stdout=subprocess.PIPE, text=True).stdout
        self.assertRegex(info, r"(?m)^Title: +Garden Plan\.tlx$")
        self.assertEqual(os.listdir(app.projects), ["Garden Plan.tlx"])


class DesktopFileType(E2ECase):
    """The file type and desktop entry of a program installed into a prefix,
    made known to the desktop through XDG_DATA_DIRS, and xdg-open on a
    renamed project file."""

    def test_xdg_open_starts_the_installed_program_with_the_project(self):
        for tool in ("xdg-open", "xdg-mime", "mimetype", "update-mime-database", "update-desktop-database"):
            if not shutil.which(tool):
                self.fail(f"{tool} is missing; run ./scripts/setup.sh")
        prefix = os.path.join(self.workdir, "prefix")
        self.session.run(["cmake", "--install", Context.build_dir, "--prefix", prefix])
        share = os.path.join(prefix, "share")
        self.session.run(["update-mime-database", os.path.join(share, "mime")])
        self.session.run(["update-desktop-database", os.path.join(share, "applications")])
        self.assertTrue(os.path.isfile(os.path.join(share, "icons", "hicolor", "scalable", "mimetypes",
                                                    MIME_TYPE.replace("/", "-") + ".svg")))
        data_home = os.path.join(self.workdir, "data")
        os.makedirs(data_home)
        env = {"XDG_DATA_DIRS": share + ":/usr/share", "XDG_DATA_HOME": data_home,
               "PATH": "/usr/bin:/bin"}
        session_env = dict(self.app.env, **env)

        projects = os.path.join(self.workdir, "Проекты")
        os.makedirs(projects)
        named = os.path.join(projects, BUILDING)
        write_project(named, "Baustelle", [("Fliesen", 0)], 2)
        query = self.session.run(["xdg-mime", "query", "filetype", named], env=session_env).strip()
        default = self.session.run(["xdg-mime", "query", "default", MIME_TYPE], env=session_env).strip()
        print(f"\nxdg-mime query filetype: {query}\nxdg-mime query default {MIME_TYPE}: {default}", flush=True)
        self.assertEqual(query, MIME_TYPE)
        self.assertEqual(default, "taskmere.desktop")

        # Renamed, it is still known by its content.
        renamed = os.path.join(projects, "Baustelle (copy)")
        shutil.copy(named, renamed)
        self.assertEqual(self.session.run(["xdg-mime", "query", "filetype", renamed], env=session_env).strip(), MIME_TYPE)

        # xdg-open runs the desktop entry's command, with the file for %f.
        self.app.start(executable="xdg-open", extra_env=env, args=[named])
        project = self.app.project_window(BUILDING)
        self.app.shot("xdg-open")
        self.close_box(project)
        self.assertEqual(self.app.wait_exit(), 0)
