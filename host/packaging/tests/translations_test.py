#!/usr/bin/python3
"""The installed desktop entry and metainfo in each language, read as the desktop reads them.

The entry goes through GLib's own reader (Gio.DesktopAppInfo), the metainfo through the AppStream
library that software centres use; each reading runs in a process of its own with the locale of
one case in its environment, as a user's session would start it. The fixtures show that a
catalogue's untranslated and fuzzy texts fall back to English and that one msgfmt cannot read
stops the build.

usage: translations_test.py <install-prefix> <identifier> <build-dir>
(the system's python3, which has the GObject bindings)
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[3]
FIXTURES = Path(__file__).resolve().parent / "fixtures"
PAGE_TEXTS = SOURCE_DIR / "page" / "src" / "texts.ts"
MERGE_SCRIPT = SOURCE_DIR / "host" / "packaging" / "merge_translations.cmake"
LOCALE_VARIABLES = ("LANGUAGE", "LANG", "LC_ALL", "LC_MESSAGES", "LC_CTYPE")

# The texts besides the generic name, which is the page's subtitle (but see GENERIC_NAMES). The
# description is checked by the opening of each of its two paragraphs.
EXPECTED = {
    "en": {
        "comment": "Work out the fourth value of a proportion",
        "keywords": ["rule of three", "proportion", "ratio", "calculator"],
        "summary": "Rule of three calculator",
        "caption": "The calculator in dark mode",
        "paragraphs": ["tavroOVAMI works out the fourth value", "It speaks English, German"],
    },
    "de": {
        "comment": "Den vierten Wert einer Proportion berechnen",
        "keywords": [
            "Dreisatz",
            "Proportion",
            "Verhältnis",
            "Verhältnisgleichung",
            "Rechner",
            "Taschenrechner",
        ],
        "summary": "Dreisatzrechner",
        "caption": "Der Rechner im dunklen Modus",
        "paragraphs": [
            "tavroOVAMI berechnet den vierten Wert",
            "Das Programm ist auf Englisch, Deutsch",
        ],
    },
    "fr": {
        "comment": "Calculer la quatrième valeur d’une proportion",
        "keywords": [
            "règle de trois",
            "produit en croix",
            "proportion",
            "rapport",
            "proportionnalité",
            "calculatrice",
        ],
        "summary": "Calculatrice de règle de trois",
        "caption": "La calculatrice en mode sombre",
        "paragraphs": [
            "tavroOVAMI calcule la quatrième valeur",
            "L’application est disponible en anglais",
        ],
    },
    "it": {
        "comment": "Calcola il quarto valore di una proporzione",
        "keywords": [
            "regola del tre",
            "proporzione",
            "proporzioni",
            "proporzionalità",
            "rapporto",
            "rapporti",
            "calcolatrice",
            "calcolatrici",
            "calcolatore",
            "calcolatori",
        ],
        "summary": "Calcolatrice della regola del tre",
        "caption": "La calcolatrice in modalità scura",
        "paragraphs": [
            "tavroOVAMI calcola il quarto valore",
            "L’applicazione è disponibile in inglese",
        ],
    },
    "rm": {
        "comment": "Calcular la quarta valur d’ina proporziun",
        "keywords": ["regla da trais", "proporziun", "relaziun", "calculader"],
        "summary": "Calculader da la regla da trais",
        "caption": "Il calculader cun l’aspect stgir",
        "paragraphs": [
            "tavroOVAMI calcula la quarta valur",
            "Il program è disponibel en englais",
        ],
    },
    "ro": {
        "comment": "Calculează a patra valoare a unei proporții",
        "keywords": [
            "regula de trei",
            "regula de trei simplă",
            "proporție",
            "proporții",
            "raport",
            "calculator",
            "calculatoare",
        ],
        "summary": "Calculator pentru regula de trei",
        "caption": "Calculatorul în modul întunecat",
        "paragraphs": [
            "tavroOVAMI calculează a patra valoare",
            "Aplicația este disponibilă în engleză",
        ],
    },
}

# Where the launcher's name differs from the page's subtitle. The page keeps the Romanian subtitle
# as it is, but "Calculator regula de trei" is no grammatical name for a program: the entry and the
# metainfo say "Calculator pentru regula de trei".
GENERIC_NAMES = {"ro": "Calculator pentru regula de trei"}

# A session's locale settings and the language its desktop should show. Locales need not be
# generated: GLib and AppStream take the language from these variables alone.
LOCALE_CASES = [
    ({"LANG": "en_US.UTF-8"}, "en"),
    ({"LANG": "de_CH.UTF-8"}, "de"),
    ({"LC_ALL": "de_DE.UTF-8", "LANG": "en_US.UTF-8"}, "de"),
    ({"LANG": "fr_FR.UTF-8"}, "fr"),
    ({"LANG": "fr_CH.UTF-8"}, "fr"),
    ({"LANG": "it_IT.UTF-8"}, "it"),
    ({"LANG": "rm_CH.UTF-8"}, "rm"),
    ({"LANG": "ro_RO.UTF-8"}, "ro"),
    ({"LANGUAGE": "ro", "LANG": "C.UTF-8"}, "ro"),
    # Languages without a catalogue read English.
    ({"LANG": "ja_JP.UTF-8"}, "en"),
    ({"LANG": "es_ES.UTF-8"}, "en"),
    ({"LANG": "C.UTF-8"}, "en"),
]


def read_files(desktop: str, metainfo: str) -> dict:
    """Reads both files in this process's locale (the child side of read_in_locale)."""
    import gi

    gi.require_version("Gio", "2.0")
    gi.require_version("AppStream", "1.0")
    from gi.repository import AppStream, Gio

    entry = Gio.DesktopAppInfo.new_from_filename(desktop)
    if entry is None:
        raise SystemExit(f"GLib does not read {desktop} as an application entry")
    metadata = AppStream.Metadata()
    metadata.parse_file(Gio.File.new_for_path(metainfo), AppStream.FormatKind.XML)
    component = metadata.get_component()
    description = component.get_description() or ""
    return {
        "name": entry.get_name(),
        "generic_name": entry.get_generic_name(),
        "comment": entry.get_description(),
        "keywords": list(entry.get_keywords()),
        "metainfo_name": component.get_name(),
        "summary": component.get_summary(),
        "caption": component.get_screenshots()[0].get_caption(),
        "paragraphs": [
            " ".join(text.split())
            for text in re.findall(r"<p>(.*?)</p>", description, flags=re.DOTALL)
        ],
    }


def read_in_locale(desktop: Path, metainfo: Path, locale: dict, bin_dir: Path) -> dict:
    environment = {k: v for k, v in os.environ.items() if k not in LOCALE_VARIABLES}
    environment.update(locale)
    # GLib reads an entry only when its Exec program is on the PATH.
    environment["PATH"] = f"{bin_dir}{os.pathsep}{environment.get('PATH', '')}"
    result = subprocess.run(
        [sys.executable, __file__, "--read", str(desktop), str(metainfo)],
        env=environment,
        capture_output=True,
        text=True,
    )
    if result.returncode != 0:
        raise AssertionError(f"reading under {locale} failed:\n{result.stderr}")
    return json.loads(result.stdout)


def page_subtitles() -> dict:
    """The page's subtitle in each language, which the entry's generic name repeats."""
    texts = PAGE_TEXTS.read_text(encoding="utf-8")
    subtitles = dict(re.findall(r"\n  (\w\w): \{[^}]*?subtitle: '([^']*)'", texts))
    if set(subtitles) != set(EXPECTED):
        raise AssertionError(f"{PAGE_TEXTS} gives subtitles for {sorted(subtitles)}")
    return subtitles


def merge(kind: str, template: Path, po_dir: Path, output: Path) -> subprocess.CompletedProcess:
    return subprocess.run(
        [
            "cmake",
            "-DMSGFMT=msgfmt",
            f"-DKIND={kind}",
            f"-DTEMPLATE={template}",
            f"-DPO_DIR={po_dir}",
            f"-DOUTPUT={output}",
            "-P",
            str(MERGE_SCRIPT),
        ],
        capture_output=True,
        text=True,
    )


class Installed(unittest.TestCase):
    prefix: Path
    identifier: str
    build_dir: Path

    @property
    def desktop(self) -> Path:
        return self.prefix / "share" / "applications" / f"{self.identifier}.desktop"

    @property
    def metainfo(self) -> Path:
        return self.prefix / "share" / "metainfo" / f"{self.identifier}.metainfo.xml"

    @property
    def templates(self) -> Path:
        return self.build_dir / "host" / "packaging" / "template"

    def test_each_locale_reads_its_language(self):
        subtitles = page_subtitles()
        for locale, language in LOCALE_CASES:
            with self.subTest(locale=locale, language=language):
                read = read_in_locale(self.desktop, self.metainfo, locale, self.prefix / "bin")
                expected = EXPECTED[language]
                self.assertEqual(read["name"], "tavroOVAMI")
                self.assertEqual(read["metainfo_name"], "tavroOVAMI")
                self.assertEqual(
                    read["generic_name"], GENERIC_NAMES.get(language, subtitles[language])
                )
                self.assertEqual(read["comment"], expected["comment"])
                self.assertEqual(read["keywords"], expected["keywords"])
                self.assertEqual(read["summary"], expected["summary"])
                self.assertEqual(read["caption"], expected["caption"])
                self.assertEqual(len(read["paragraphs"]), len(expected["paragraphs"]))
                for paragraph, opening in zip(read["paragraphs"], expected["paragraphs"]):
                    self.assertTrue(paragraph.startswith(opening), f"{paragraph!r} / {opening!r}")

    def test_untranslated_and_fuzzy_texts_fall_back_to_english(self):
        with tempfile.TemporaryDirectory() as folder:
            desktop = Path(folder) / f"{self.identifier}.desktop"
            metainfo = Path(folder) / f"{self.identifier}.metainfo.xml"
            for kind, output in (("desktop", desktop), ("metainfo", metainfo)):
                template = self.templates / output.name
                result = merge(kind, template, FIXTURES / "partial", output)
                self.assertEqual(result.returncode, 0, result.stderr)
            read = read_in_locale(desktop, metainfo, {"LANG": "de_DE.UTF-8"}, self.prefix / "bin")
        english = EXPECTED["en"]
        # The one translated text is German, so the catalogue was merged at all.
        self.assertEqual(read["generic_name"], "Dreisatzrechner")
        self.assertEqual(read["comment"], english["comment"])  # fuzzy
        self.assertEqual(read["keywords"], english["keywords"])  # untranslated
        self.assertEqual(read["summary"], english["summary"])  # fuzzy
        self.assertEqual(read["caption"], english["caption"])  # untranslated
        self.assertEqual(len(read["paragraphs"]), 2)  # not in the catalogue at all
        self.assertTrue(read["paragraphs"][0].startswith(english["paragraphs"][0]))

    def test_an_unreadable_catalogue_stops_the_merge(self):
        with tempfile.TemporaryDirectory() as folder:
            for kind, name in (
                ("desktop", f"{self.identifier}.desktop"),
                ("metainfo", f"{self.identifier}.metainfo.xml"),
            ):
                with self.subTest(kind=kind):
                    output = Path(folder) / name
                    result = merge(kind, self.templates / name, FIXTURES / "broken", output)
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn("de.po", result.stderr)
                    self.assertEqual(sorted(p.name for p in Path(folder).iterdir()), [])


def main() -> None:
    if len(sys.argv) == 4 and sys.argv[1] == "--read":
        print(json.dumps(read_files(sys.argv[2], sys.argv[3])))
        return
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    Installed.prefix = Path(sys.argv[1])
    Installed.identifier = sys.argv[2]
    Installed.build_dir = Path(sys.argv[3])
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(Installed)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
