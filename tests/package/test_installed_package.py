#!/usr/bin/env python3
"""The Debian package as a user meets it.

Checks the package with the ecosystem's own tools (lintian, desktop-file-validate,
appstreamcli), installs it with apt-get, and starts /usr/bin/taskmere on a private
X server as an unprivileged user made for the test: projects are made, changed and
saved in that user's own folder, nothing is written under /usr, the guide is opened
from beside the program, and removing the package leaves the projects alone.
Installs and removes a package and adds a user, so it needs root.

Usage: test_installed_package.py PACKAGE.deb [SCREENSHOT_DIR]
"""

import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.dont_write_bytecode = True

from e2e_case import E2ECase  # noqa: E402
from taskmere_app import DEFAULT_TASKS, OPENER_STUB, TASK_DIALOG, Project, Taskmere, stop_all  # noqa: E402
from xsession import XSession, wait_until  # noqa: E402

PROGRAM_DIR = "/usr/lib/taskmere"
KITCHEN = "Kitchen.tlx"
BUILDING = "Baustelle Küche Ærø.tlx"
GARDEN = "Garden Plan.tlx"
NO_FOLDER = "No Projects Folder"
MIME_TYPE = "application/x-taskmere-project"
MAILED = "Ремонт Küche (копия).tlx"

# What the package must hold, as dpkg -c lists it.
EXPECTED_FILES = [
    "./usr/lib/taskmere/taskmere",
    "./usr/lib/taskmere/TaskmereGuide.html",
    "./usr/lib/taskmere/taskmere.svg",
    "./usr/share/applications/taskmere.desktop",
    "./usr/share/icons/hicolor/scalable/apps/taskmere.svg",
    "./usr/share/icons/hicolor/scalable/mimetypes/application-x-taskmere-project.svg",
    "./usr/share/mime/packages/taskmere.xml",
    "./usr/share/metainfo/taskmere.metainfo.xml",
    "./usr/share/doc/taskmere/copyright",
    "./usr/share/doc/taskmere/changelog.gz",
    "./usr/share/man/man1/taskmere.1.gz",
]


def run(args, **kwargs):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)


def apt_get(*args):
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    return run(["apt-get", "-y", "-q", *args], env=env)


def installed():
    result = run(["dpkg-query", "-W", "-f=${Status}", "taskmere"])
    return result.returncode == 0 and "install ok installed" in result.stdout


class Context:
    deb = None
    session = None
    shots_dir = None
    tmp_root = None


class PackageContents(unittest.TestCase):
    """The package file itself, before anything is installed."""

    def test_name_files_and_dependencies(self):
        arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        version = run(["dpkg-deb", "-f", Context.deb, "Version"]).stdout.strip()
        self.assertEqual(os.path.basename(Context.deb), f"taskmere_{version}_{arch}.deb")

        listing = run(["dpkg-deb", "-c", Context.deb]).stdout.splitlines()
        paths = [line.split()[5] for line in listing]
        for path in EXPECTED_FILES:
            self.assertIn(path, paths)
        link = next(line for line in listing if line.split()[5] == "./usr/bin/taskmere")
        self.assertTrue(link.startswith("l"), link)
        self.assertTrue(link.endswith("-> ../lib/taskmere/taskmere"), link)
        for line in listing:
            self.assertIn(" root/root ", line, "every file belongs to root")
            self.assertNotIn("Projects", line, "the package brings no projects folder")

        # Worked out by dpkg-shlibdeps from the libraries the program links.
        depends = run(["dpkg-deb", "-f", Context.deb, "Depends"]).stdout
        # The program links Qt's printing library.
        for library in ("libc6", "libqt6core6", "libqt6widgets6", "libqt6gui6", "libqt6printsupport6"):
            self.assertRegex(depends, rf"\b{library}\S* \(>= ", depends)
        # The SVG icon engine is a plugin, named without a version.
        self.assertRegex(depends, r"(^|, )libqt6svg6(,|$)", depends)

    def test_lintian_reports_no_errors(self):
        result = run(["lintian", "--tag-display-limit", "0", "--display-info", Context.deb])
        print("\nlintian:\n" + (result.stdout.strip() or "(nothing)"), flush=True)
        errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [])


class UserFolders:
    """An unprivileged user made for the test, with a stub desktop opener."""

    def __init__(self, name):
        self.name = name
        made = run(["useradd", "--create-home", "--shell", "/bin/sh", "--comment", "Taskmere test user", name])
        if made.returncode != 0:
            raise AssertionError("useradd failed: " + made.stdout)
        entry = pwd.getpwnam(name)
        self.uid, self.gid, self.home = entry.pw_uid, entry.pw_gid, entry.pw_dir
        self.projects = os.path.join(self.home, ".local", "share", "Taskmere", "Projects")
        self.tools = tempfile.mkdtemp(prefix="taskmere-user.", dir=Context.tmp_root)
        os.chmod(self.tools, 0o755)
        self.opened_record = os.path.join(self.tools, "opened.txt")
        # The stub opener runs as the user and adds to this record.
        open(self.opened_record, "w").close()
        os.chown(self.opened_record, self.uid, self.gid)
        stubs = os.path.join(self.tools, "stubs")
        os.makedirs(stubs)
        os.chmod(stubs, 0o755)
        for name_ in ("xdg-open", "browser"):
            path = os.path.join(stubs, name_)
            with open(path, "w") as out:
                out.write(OPENER_STUB.format(record=self.opened_record))
            os.chmod(path, 0o755)
        runtime = os.path.join(self.tools, "runtime")
        os.makedirs(runtime)
        os.chown(runtime, self.uid, self.gid)
        os.chmod(runtime, 0o700)
        self.env = {"DISPLAY": Context.session.display, "HOME": self.home, "USER": name, "LOGNAME": name,
                    "PATH": stubs + ":/usr/bin:/bin", "BROWSER": os.path.join(stubs, "browser"),
                    "XDG_RUNTIME_DIR": runtime, "QT_QPA_PLATFORM": "xcb", "LANG": "C.UTF-8",
                    "LC_ALL": "C.UTF-8"}

    def command(self, args):
        """A command line that runs as this user."""
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--init-groups", "--", *args]

    def remove(self):
        run(["userdel", "--remove", self.name])


class InstalledTaskmere(Taskmere):
    """/usr/bin/taskmere, started as the test user."""

    def __init__(self, session, user, shots_dir):
        self.session = session
        self.user = user
        self.folder = PROGRAM_DIR
        self.executable = "/usr/bin/taskmere"
        self.projects = user.projects
        self.opened_record = user.opened_record
        self.shots_dir = shots_dir
        self.shot_prefix = "package"
        self.shot_count = 0
        self.process = None
        self.log_path = os.path.join(user.tools, "taskmere.log")
        self.env = dict(user.env)

    def start(self, executable=None, extra_env=None, args=(), cwd=None):
        user = self.user
        env = dict(self.env)
        env.update(extra_env or {})
        with open(self.log_path, "ab") as log:
            self.process = subprocess.Popen(user.command([executable or self.executable, *args]), env=env,
                                            cwd=cwd or user.home, stdout=log, stderr=subprocess.STDOUT,
                                            start_new_session=True)
        return self


class InstalledPackage(E2ECase):
    def setUp(self):
        self.session = Context.session
        self.workdir = tempfile.mkdtemp(prefix="case.", dir=Context.tmp_root)
        self.addCleanup(shutil.rmtree, self.workdir, True)
        self.assertFalse(installed(), "taskmere was installed before the test")
        self.user = UserFolders(f"tmq{os.getpid() % 100000}")
        self.addCleanup(self.user.remove)
        self.addCleanup(lambda: installed() and apt_get("purge", "taskmere"))
        self.app = InstalledTaskmere(self.session, self.user, Context.shots_dir)
        self.addCleanup(self.app.stop)

    def usr_changes(self, marker):
        result = run(["find", "/usr", "-xdev", "(", "-newer", marker, "-o", "-cnewer", marker, ")", "-print"])
        return [line for line in result.stdout.splitlines() if line]

    def test_install_use_as_a_user_and_remove(self):
        result = apt_get("install", "--no-install-recommends", Context.deb)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertTrue(os.path.islink("/usr/bin/taskmere"))

        entry = "/usr/share/applications/taskmere.desktop"
        validation = run(["desktop-file-validate", entry])
        self.assertEqual(validation.stdout.strip(), "", "desktop-file-validate: " + validation.stdout)
        fields = dict(line.split("=", 1) for line in open(entry, encoding="utf-8").read().splitlines() if "=" in line)
        self.assertEqual(fields["Exec"], PROGRAM_DIR + "/taskmere %f")
        self.assertEqual(fields["MimeType"], MIME_TYPE + ";")
        self.assertTrue(os.path.isfile(fields["Icon"]), fields["Icon"])
        metainfo = run(["appstreamcli", "validate", "--no-net", "--no-color", "/usr/share/metainfo/taskmere.metainfo.xml"])
        print("\nappstreamcli validate --no-net:\n" + metainfo.stdout.strip(), flush=True)
        self.assertEqual([line for line in metainfo.stdout.splitlines() if line.startswith("E:")], [])
        self.assertIn(f"<mediatype>{MIME_TYPE}</mediatype>", open("/usr/share/metainfo/taskmere.metainfo.xml").read())
        # dpkg's triggers brought the desktop's databases up to date.
        self.assertTrue(os.path.isfile(f"/usr/share/mime/{MIME_TYPE}.xml"), "update-mime-database did not run")
        with open("/usr/share/applications/mimeinfo.cache", encoding="utf-8") as cache:
            self.assertIn(f"{MIME_TYPE}=taskmere.desktop;", cache.read().splitlines())

        marker = os.path.join(self.workdir, "installed")
        open(marker, "w").close()

        # The user's first start makes the user's own projects folder.
        app = self.app.start()
        welcome = app.welcome()
        app.shot("welcome")
        self.assertTrue(os.path.isdir(self.user.projects), "no projects folder in the user's home")
        self.assertEqual(os.listdir(self.user.projects), [])

        self.create_project(welcome, "Garden Plan")
        project = app.project_window(GARDEN)
        self.assertEqual(len(self.task_rows(project, 10)), 10)
        dialog = self.open_task_dialog(project, "alt+a")
        self.type(dialog, "Buy seeds & <bulbs>")
        self.key(dialog, "alt+s")
        self.session.wait_no_window(TASK_DIALOG)
        self.assertCaption(project, GARDEN, dirty=True)
        self.key(project, "ctrl+s")
        self.assertCaption(project, GARDEN)
        garden = Project(os.path.join(self.user.projects, GARDEN))
        self.assertEqual([t.get("Description") for t in garden.tasks], DEFAULT_TASKS + ["Buy seeds & <bulbs>"])

        # With no printer on this machine the list goes to a PDF file in the user's home.
        text = self.print_to_pdf(project, os.path.join(self.user.home, "garden.pdf"))
        self.assertIn("Buy seeds & <bulbs>", text)
        self.assertIn("Garden Plan Progress (0/11 - 0%)", text)

        # The guide is opened from beside the program.
        self.key(project, "F1")
        self.assertEqual(wait_until(app.opened, what="the desktop to be asked to open the guide"),
                         ["file://" + PROGRAM_DIR + "/TaskmereGuide.html"])

        # A second project, without the default list, from the welcome window.
        self.key(project, "ctrl+m")
        welcome = app.welcome()
        self.create_project(welcome, "Kitchen", default_list=False)
        kitchen = app.project_window(KITCHEN)
        app.shot("kitchen")
        self.close_box(kitchen)
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(Project(os.path.join(self.user.projects, KITCHEN)).tasks, [])

        # A project copied in by the user, its name and tasks outside ASCII,
        # is listed first, opened, ticked and saved in place.
        building = os.path.join(self.user.projects, BUILDING)
        with open(building, "w", encoding="utf-8") as out:
            out.write('<?xml version="1.0"?>\n<TaskmereProject ProjectName="Baustelle Küche Ærø" NextTaskID="3">\n'
                      '\t<Task Description="Fliesen für die Wand" Details="Maße prüfen" Done="0" TaskID="1" />\n'
                      '\t<Task Description="Смета" Details="" Done="0" TaskID="2" />\n</TaskmereProject>\n')
        os.chown(building, self.user.uid, self.user.gid)
        app.start()
        self.double_click_first_project(app.welcome())
        project = self.session.wait_window(r"^Taskmere: Baustelle K.*\.tlx$", exact=False)
        rows = self.task_rows(project, 2)
        self.click(project, *rows[1])
        self.key(project, "ctrl+s")
        wait_until(lambda: Project(building).task(2).get("Done") == "1", what="the ticked task to be saved")
        document = Project(building)
        self.assertEqual(document.root.get("ProjectName"), "Baustelle Küche Ærø")
        self.assertEqual([(t.get("Description"), t.get("Details"), t.get("Done")) for t in document.tasks],
                         [("Fliesen für die Wand", "Maße prüfen", "0"), ("Смета", "", "1")])
        self.close_box(project)
        self.assertEqual(app.wait_exit(), 0)

        self.check_terminal_answers()
        self.check_desktop_opens_a_mailed_project()

        self.assertEqual(sorted(os.listdir(self.user.projects)), [BUILDING, GARDEN, KITCHEN])
        for name in (BUILDING, GARDEN, KITCHEN):
            status = os.stat(os.path.join(self.user.projects, name))
            self.assertEqual((status.st_uid, status.st_gid), (self.user.uid, self.user.gid), name)
        self.assertFalse(os.path.exists(os.path.join(PROGRAM_DIR, "Projects")))
        self.assertEqual(self.usr_changes(marker), [], "the program wrote under /usr")

        # A home that cannot be written: a clear message, and the program stops.
        locked_home = os.path.join(self.workdir, "locked home")
        os.makedirs(locked_home)
        os.chmod(self.workdir, 0o755)
        app.start(extra_env={"HOME": locked_home})
        box = app.wait_window(NO_FOLDER)
        app.shot("no-projects-folder")
        self.key(box, "Return")
        self.assertEqual(app.wait_exit(), 1)
        self.assertIn("taskmere: Taskmere has no folder to keep your projects in.", app.log())
        self.assertIn(f'"{locked_home}" cannot be written', app.log())
        self.assertEqual(os.listdir(locked_home), [])
        self.assertEqual(self.usr_changes(marker), [], "the program wrote under /usr")

        # Removing the package leaves the user's projects as they were.
        saved = {name: open(os.path.join(self.user.projects, name), "rb").read() for name in (BUILDING, GARDEN, KITCHEN)}
        result = apt_get("remove", "taskmere")
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertFalse(installed())
        self.assertFalse(os.path.exists(PROGRAM_DIR))
        self.assertFalse(os.path.lexists("/usr/bin/taskmere"))
        for name, content in saved.items():
            self.assertEqual(open(os.path.join(self.user.projects, name), "rb").read(), content, name)


    def as_user(self, args, **env):
        """Runs a command as the test user, without a display unless given."""
        environment = {k: v for k, v in self.user.env.items() if k != "DISPLAY"}
        environment.update(env)
        return subprocess.run(self.user.command(args), env=environment, cwd=self.user.home, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=60)

    def check_terminal_answers(self):
        version = self.as_user(["taskmere", "--version"], PATH="/usr/bin:/bin")
        usage = self.as_user(["taskmere", "--help"], PATH="/usr/bin:/bin")
        bad = self.as_user(["taskmere", "--bogus"], PATH="/usr/bin:/bin")
        print(f"\ntaskmere --version (status {version.returncode}): {version.stdout!r}"
              f"\ntaskmere --help (status {usage.returncode}):\n{usage.stdout}"
              f"taskmere --bogus (status {bad.returncode}):\n{bad.stderr}", flush=True)
        self.assertEqual((version.returncode, version.stdout, version.stderr), (0, "Taskmere 1.0\n", ""))
        self.assertEqual(usage.returncode, 0)
        self.assertTrue(usage.stdout.startswith("Usage: taskmere [OPTION]... [FILE.tlx]...\n"), usage.stdout)
        self.assertEqual((bad.returncode, bad.stdout), (2, ""))
        self.assertEqual(bad.stderr.splitlines()[:2], ["taskmere: Unknown option 'bogus'.", usage.stdout.splitlines()[0]])

    def check_desktop_opens_a_mailed_project(self):
        """A project saved from a mail, outside the projects folder: the
        desktop knows its type, even renamed, and xdg-open starts Taskmere on it."""
        mail = os.path.join(self.user.home, "Mail")
        os.makedirs(mail)
        mailed = os.path.join(mail, MAILED)
        with open(mailed, "w", encoding="utf-8") as out:
            out.write('<?xml version="1.0"?>\n<TaskmereProject ProjectName="Ремонт" NextTaskID="2">\n'
                      '\t<Task Description="Плитка" Details="" Done="1" TaskID="1" />\n</TaskmereProject>\n')
        renamed = os.path.join(mail, "attachment-1")
        shutil.copy(mailed, renamed)
        for path in (mail, mailed, renamed):
            os.chown(path, self.user.uid, self.user.gid)
        desktop = {"PATH": "/usr/bin:/bin", "DISPLAY": Context.session.display}
        filetype = self.as_user(["xdg-mime", "query", "filetype", mailed], **desktop)
        renamed_type = self.as_user(["xdg-mime", "query", "filetype", renamed], **desktop)
        default = self.as_user(["xdg-mime", "query", "default", MIME_TYPE], **desktop)
        print(f"\nxdg-mime query filetype {MAILED!r}: {filetype.stdout.strip()}"
              f"\nxdg-mime query filetype attachment-1: {renamed_type.stdout.strip()}"
              f"\nxdg-mime query default {MIME_TYPE}: {default.stdout.strip()}", flush=True)
        self.assertEqual(filetype.stdout.strip(), MIME_TYPE, filetype.stderr)
        self.assertEqual(renamed_type.stdout.strip(), MIME_TYPE, renamed_type.stderr)
        self.assertEqual(default.stdout.strip(), "taskmere.desktop", default.stderr)

        # The desktop's real opener, as the user: it starts the desktop entry's command.
        app = self.app.start(executable="/usr/bin/xdg-open", args=[mailed], extra_env={"PATH": "/usr/bin:/bin"})
        project = app.project_window(MAILED)
        app.shot("xdg-open")
        self.assertTicks(project, self.task_rows(project, 1), [0])
        self.key(project, "ctrl+m")
        welcome = app.welcome()
        self.close_box(welcome)
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(sorted(os.listdir(mail)), ["attachment-1", MAILED])


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    Context.deb = os.path.abspath(sys.argv[1])
    Context.shots_dir = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else
                                        os.path.join(os.path.dirname(Context.deb), "package-screenshots"))
    shutil.rmtree(Context.shots_dir, ignore_errors=True)
    os.makedirs(Context.shots_dir)
    Context.tmp_root = tempfile.mkdtemp(prefix="taskmere-package.")
    os.chmod(Context.tmp_root, 0o755)
    suite = unittest.TestSuite()
    loader = unittest.TestLoader()
    suite.addTests(loader.loadTestsFromTestCase(PackageContents))
    suite.addTests(loader.loadTestsFromTestCase(InstalledPackage))
    try:
        Context.session = XSession(width=1600, height=1200)
        result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    finally:
        stop_all()
        if Context.session:
            Context.session.close()
        shutil.rmtree(Context.tmp_root, ignore_errors=True)
    return 0 if result.wasSuccessful() and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
