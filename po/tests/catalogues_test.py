#!/usr/bin/python3
"""po/check on small catalogue folders, and the metainfo's texts under newer extraction rules.

Each case of po/check builds a folder of its own: one desktop entry as the source, its template
made by po/update, and one German catalogue as the case writes it. Each runs in an English and in
a German session, whose gettext tools speak German.

usage: catalogues_test.py
"""

import itertools
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

PO_DIR = Path(__file__).resolve().parents[1]
SOURCE_DIR = PO_DIR.parent
FIXTURES = Path(__file__).resolve().parent / "fixtures"

ENTRY = """[Desktop Entry]
Type=Application
Name=Example
GenericName={generic_name}
Comment=Work things out
Exec=example
Keywords=example;sum;
"""

HEADER = r'''msgid ""
msgstr ""
"Project-Id-Version: example\n"
"PO-Revision-Date: 2026-12-16 06:00+0000\n"
"Last-Translator: \n"
"Language-Team: German\n"
"Language: de\n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"
'''

TRANSLATED = {
    "Example Calculator": "Beispielrechner",
    "Work things out": "Dinge ausrechnen",
    "example;sum;": "Beispiel;Summe;",
}


def catalogue(entries: dict, fuzzy: tuple = ()) -> str:
    """A German catalogue of these texts; a translation of None is left untranslated."""
    text = HEADER
    for english, german in entries.items():
        mark = "#, fuzzy\n" if english in fuzzy else ""
        text += f'\n{mark}msgid "{english}"\nmsgstr "{german or ""}"\n'
    return text


def without(key: str) -> dict:
    return {english: german for english, german in TRANSLATED.items() if english != key}


# Name, the German catalogue, the generic name in the source when po/check runs (the template
# was made from "Example Calculator"), and what po/check must say: None for success.
CASES = [
    ("complete", catalogue(TRANSLATED), "Example Calculator", None),
    (
        "fuzzy",
        catalogue(TRANSLATED, fuzzy=("Work things out",)),
        "Example Calculator",
        "has fuzzy or untranslated texts",
    ),
    (
        "untranslated",
        catalogue({**TRANSLATED, "example;sum;": None}),
        "Example Calculator",
        "has fuzzy or untranslated texts",
    ),
    (
        "a text of the sources missing",
        catalogue(without("example;sum;")),
        "Example Calculator",
        "does not translate every text of the sources",
    ),
    (
        "unreadable",
        catalogue(TRANSLATED) + '\nmsgid "Work things out"\nmsgstr "Doppelt"\n',
        "Example Calculator",
        "msgfmt cannot read",
    ),
    (
        "English changed since the template was made",
        catalogue(TRANSLATED),
        "Example Reckoner",
        "does not hold the texts of its sources",
    ),
]


def run(*command: str, env: dict | None = None) -> subprocess.CompletedProcess:
    return subprocess.run(command, capture_output=True, text=True, env=env)


LOCALE_VARIABLES = ("LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE")


def english_environment() -> dict:
    environment = {k: v for k, v in os.environ.items() if k not in LOCALE_VARIABLES}
    return {**environment, "LC_ALL": "C"}


class GermanEnvironment:
    """A translator's session in German, whose gettext tools print their statistics in German.

    The locale is generated into a folder of its own when the system has not generated it: the
    C library ignores a locale it cannot find, and the tools would then speak English anyway.
    """

    NAME = "de_DE.UTF-8"

    def __init__(self):
        self.folder = None
        environment = {k: v for k, v in os.environ.items() if k not in LOCALE_VARIABLES}
        environment.update(LANG=self.NAME, LANGUAGE="de")
        installed = run("locale", "-a").stdout.lower().split()
        if "de_de.utf8" not in installed:
            self.folder = tempfile.mkdtemp(prefix="po-check-locale-")
            made = run("localedef", "-i", "de_DE", "-f", "UTF-8", f"{self.folder}/{self.NAME}")
            if made.returncode != 0:
                self.close()
                raise RuntimeError(
                    f"cannot generate {self.NAME} (is the locales package installed?)\n"
                    f"{made.stderr}"
                )
            environment["LOCPATH"] = self.folder
        self.environment = environment

    def close(self):
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None


class Check(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.german = GermanEnvironment()
        cls.addClassCleanup(cls.german.close)
        # The same cases in both languages of the session.
        cls.environments = [("English", english_environment()), ("German", cls.german.environment)]

    def make_folder(self, root: Path) -> Path:
        (root / "entry.desktop.in").write_text(ENTRY.format(generic_name="Example Calculator"))
        folder = root / "po"
        folder.mkdir()
        (folder / "POTFILES").write_text("# The sources.\nentry.desktop.in\n")
        (folder / "LINGUAS").write_text("de\n")
        result = run(str(PO_DIR / "update"), str(folder))
        self.assertEqual(result.returncode, 0, result.stderr)
        return folder

    def test_the_german_session_speaks_german(self):
        # Otherwise the German runs below would prove nothing.
        with tempfile.TemporaryDirectory() as root:
            folder = self.make_folder(Path(root))
            (folder / "de.po").write_text(catalogue(TRANSLATED))
            catalogue_file = str(folder / "de.po")
            result = run(
                "msgfmt",
                "--statistics",
                "--output-file=/dev/null",
                catalogue_file,
                env=self.german.environment,
            )
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("3 übersetzte Meldungen", result.stderr)

    def test_cases(self):
        for (name, german, generic_name, failure), (session, environment) in itertools.product(
            CASES, self.environments
        ):
            with self.subTest(name, session=session), tempfile.TemporaryDirectory() as root:
                folder = self.make_folder(Path(root))
                (folder / "de.po").write_text(german)
                (Path(root) / "entry.desktop.in").write_text(
                    ENTRY.format(generic_name=generic_name)
                )
                result = run(str(PO_DIR / "check"), str(folder), env=environment)
                if failure is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertIn("de.po: 3 translated messages.", result.stdout)
                else:
                    self.assertNotEqual(result.returncode, 0, result.stdout)
                    self.assertIn(failure, result.stderr)

    def test_a_catalogue_that_linguas_lists_but_nobody_made(self):
        with tempfile.TemporaryDirectory() as root:
            folder = self.make_folder(Path(root))
            (folder / "de.po").write_text(catalogue(TRANSLATED))
            (folder / "LINGUAS").write_text("de fr\n")
            result = run(str(PO_DIR / "check"), str(folder))
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("fr.po is missing", result.stderr)

    def test_update_leaves_a_changed_text_for_the_translator(self):
        # After an English text changes, po/update keeps the old translation as fuzzy, and the
        # check holds the catalogue back until someone looks at it.
        with tempfile.TemporaryDirectory() as root:
            folder = self.make_folder(Path(root))
            (folder / "de.po").write_text(catalogue(TRANSLATED))
            self.assertEqual(run(str(PO_DIR / "check"), str(folder)).returncode, 0)
            (Path(root) / "entry.desktop.in").write_text(
                ENTRY.format(generic_name="Example Reckoner")
            )
            self.assertEqual(run(str(PO_DIR / "update"), str(folder)).returncode, 0)
            for session, environment in self.environments:
                with self.subTest(session=session):
                    result = run(str(PO_DIR / "check"), str(folder), env=environment)
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn("1 fuzzy translation", result.stdout + result.stderr)
                    self.assertIn("has fuzzy or untranslated texts", result.stderr)


class Metainfo(unittest.TestCase):
    def texts(self, *rules: str) -> set:
        """The texts xgettext takes from the metainfo source, by its own rules or by these."""
        source = SOURCE_DIR / "host" / "packaging" / "app.metainfo.xml.in"
        with tempfile.TemporaryDirectory() as folder:
            # A copy whose name picks the metainfo rules.
            copy = Path(folder) / "app.metainfo.xml"
            copy.write_text(source.read_text(encoding="utf-8"), encoding="utf-8")
            result = run(
                "xgettext", *rules, "--no-wrap", "--no-location", "--output=-", str(copy)
            )
        self.assertEqual(result.returncode, 0, result.stderr)
        return {
            line[len('msgid "') : -1]
            for line in result.stdout.splitlines()
            if line.startswith('msgid "') and line != 'msgid ""'
        }

    def test_newer_rules_take_no_more_texts(self):
        # Newer AppStream rules also translate the developer's name; the maker's name and the
        # product's must stay out of every catalogue.
        own = self.texts()
        newer = self.texts(f"--its={FIXTURES / 'newer-metainfo.its'}")
        self.assertIn("Rule of three calculator", newer)
        self.assertEqual(newer, own)
        self.assertFalse({"@MAKER_DOMAIN@", "tavroOVAMI"} & newer)


if __name__ == "__main__":
    unittest.main(verbosity=2)
