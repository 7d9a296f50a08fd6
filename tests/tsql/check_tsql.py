"""T-SQL syntax check of every text the module can send to SQL Server.

Usage: check_tsql.py <dc_sqlserver_texts program>

The program prints the texts as a JSON list of {"name", "text"} (see SqlServerTexts.cpp); each
is parsed on its own, as the driver sends it, with sqlfluff's T-SQL grammar (no lint rules). A
text fails when the parser reports an error or leaves an unparsable section, or when a MERGE
lacks its final semicolon, which SQL Server requires and the grammar does not. The broken texts
below must all fail first (and their mended forms pass): a parser that accepts one of them
proves nothing about the others.

Debian's sqlfluff (1.4.5) lacks three valid T-SQL forms: SET DATEFORMAT,
SET LOCK_TIMEOUT and a table hint on MERGE's target (MERGE T WITH (HOLDLOCK) AS C). Each is
checked by its own narrow rule below (GRAMMAR_GAPS); the rest of such a text still goes through
the parser.

Exit status: 0 all parsed, 1 a text failed, 77 (skip) when sqlfluff is not installed.
"""

import json
import re
import subprocess
import sys
import time

_MERGE_REST = ("USING (SELECT @P1 AS CDFILIAL) AS R ON C.CDFILIAL = R.CDFILIAL\n"
               "WHEN MATCHED THEN UPDATE SET LAST_NUMBER = C.LAST_NUMBER + 1\n"
               "WHEN NOT MATCHED THEN INSERT (CDFILIAL, LAST_NUMBER) VALUES (R.CDFILIAL, 1)\n"
               "OUTPUT inserted.LAST_NUMBER")

# (fault, broken text, the same text mended or None): the broken text must be refused and the
# mended one accepted, so each is refused for its fault and not for something else.
BROKEN_TEXTS = [
    ("misspelt keyword", "SELEC 1 FROM X", "SELECT 1 FROM X"),
    ("misspelt keyword inside", "DELETE FROM ITCOMANDAVEN WHER CDFILIAL = @P1",
     "DELETE FROM ITCOMANDAVEN WHERE CDFILIAL = @P1"),
    ("LIMIT", "SELECT NRCOMANDA FROM COMANDAVEN ORDER BY NRCOMANDA LIMIT 1",
     "SELECT TOP 1 NRCOMANDA FROM COMANDAVEN ORDER BY NRCOMANDA"),
    ("MERGE without its final semicolon", "MERGE PIMPROXCODIGO AS C\n" + _MERGE_REST,
     "MERGE PIMPROXCODIGO AS C\n" + _MERGE_REST + ";"),
    ("MERGE with a table hint, without its final semicolon",
     "MERGE PIMPROXCODIGO WITH (HOLDLOCK) AS C\n" + _MERGE_REST,
     "MERGE PIMPROXCODIGO WITH (HOLDLOCK) AS C\n" + _MERGE_REST + ";"),
    ("misspelt MERGE table hint", "MERGE PIMPROXCODIGO WITH (HOLDLOK) AS C\n" + _MERGE_REST + ";",
     "MERGE PIMPROXCODIGO WITH (UPDLOCK, SERIALIZABLE) AS C\n" + _MERGE_REST + ";"),
    ("misspelt SET option", "SET DATEFROMAT ymd", "SET DATEFORMAT ymd"),
    ("SET DATEFORMAT with an unknown order", "SET DATEFORMAT ymdd", "SET DATEFORMAT dmy"),
    ("SET LOCK_TIMEOUT without a number", "SET LOCK_TIMEOUT 5 SECONDS", "SET LOCK_TIMEOUT 5000"),
    ("upsert of the other engines",
     "INSERT INTO PIMPROXCODIGO (CDFILIAL, LAST_NUMBER) SELECT @P1, 1\n"
     "ON CONFLICT (CDFILIAL) DO UPDATE SET LAST_NUMBER = PIMPROXCODIGO.LAST_NUMBER + 1\n"
     "RETURNING LAST_NUMBER", None),
]

TABLE_HINTS = ("HOLDLOCK", "SERIALIZABLE", "UPDLOCK", "ROWLOCK", "PAGLOCK", "TABLOCK", "TABLOCKX",
               "XLOCK", "READCOMMITTED", "READCOMMITTEDLOCK", "REPEATABLEREAD", "NOLOCK",
               "READPAST", "NOWAIT")
_HINT = "(?:%s)" % "|".join(TABLE_HINTS)

# (what the grammar lacks, the pattern of the form, what to parse in its place: None when the
# pattern matches the whole text and nothing is left to parse).
GRAMMAR_GAPS = [
    ("SET DATEFORMAT",
     re.compile(r"^\s*SET\s+DATEFORMAT\s+(?:mdy|dmy|ymd|ydm|myd|dym)\s*;?\s*$", re.I), None),
    ("SET LOCK_TIMEOUT", re.compile(r"^\s*SET\s+LOCK_TIMEOUT\s+(?:-1|\d+)\s*;?\s*$", re.I), None),
    ("a MERGE table hint",
     re.compile(r"^(\s*MERGE\s+(?:INTO\s+)?[\w.\[\]]+\s+)WITH\s*\(\s*%s(?:\s*,\s*%s)*\s*\)"
                % (_HINT, _HINT), re.I), r"\1"),
]


def around_grammar_gaps(text):
    """The text to parse and the gaps ruled on apart; None to parse when a rule took it whole."""
    ruled = []
    for name, pattern, replacement in GRAMMAR_GAPS:
        if pattern.search(text):
            ruled.append(name)
            if replacement is None:
                return None, ruled
            text = pattern.sub(replacement, text, count=1)
    return text, ruled


# Segments that carry no code between a statement and its terminator.
NON_CODE = ("whitespace", "newline", "comment", "inline_comment", "block_comment", "indent",
            "dedent", "end_of_file")


def unterminated_merges(segment):
    """MERGE statements of a parse tree not followed by their ';'."""
    found = 0
    children = list(segment.segments)
    for index, child in enumerate(children):
        if child.is_type("statement") and any(
                grandchild.is_type("merge_statement") for grandchild in child.segments):
            following = [s for s in children[index + 1:]
                         if not s.is_meta and not s.is_type(*NON_CODE)]
            ends_itself = child.raw.rstrip().endswith(";")
            if not ends_itself and not (following and following[0].is_type("statement_terminator")):
                found += 1
        found += unterminated_merges(child)
    return found


def faults(linter, text):
    """Why the text is not valid T-SQL (empty when it is), and the gaps ruled on apart."""
    text, ruled = around_grammar_gaps(text)
    if text is None:
        return [], ruled
    return parsed_faults(linter, text), ruled


def parsed_faults(linter, text):
    parsed = linter.parse_string(text)
    found = [violation.desc() if hasattr(violation, "desc") else str(violation)
             for violation in parsed.violations]
    if parsed.tree is None:
        return found or ["nothing parsed"]
    if not found:
        found += ["unparsable section: %r" % s.raw
                  for s in parsed.tree.recursive_crawl("unparsable")]
    if unterminated_merges(parsed.tree):
        found.append("MERGE without its final semicolon")
    return found


def opening(text):
    return " ".join(text.split())[:64]


def main():
    started = time.monotonic()
    try:
        import sqlfluff
        from sqlfluff.core import FluffConfig, Linter
    except ImportError:
        print("sqlfluff não está instalado (pacote Debian sqlfluff): "
              "a verificação T-SQL é pulada.")
        return 77
    # The raw templater: the texts are sent as they stand, not as templates.
    linter = Linter(config=FluffConfig(overrides={"dialect": "tsql", "templater": "raw"}))

    untrusted = False
    for fault, broken, mended in BROKEN_TEXTS:
        if not faults(linter, broken)[0]:
            untrusted = True
            print("FAIL the check accepts a broken text (%s): it would prove nothing" % fault)
        if mended is not None and faults(linter, mended)[0]:
            untrusted = True
            print("FAIL the check refuses the mended text of its case %r: %s"
                  % (fault, "; ".join(faults(linter, mended)[0])))
    if untrusted:
        return 1

    program = subprocess.run([sys.argv[1]], capture_output=True, text=True, check=False)
    if program.returncode != 0:
        print("FAIL collecting the texts: %s" % program.stderr.strip())
        return 1
    texts = json.loads(program.stdout)

    failed = 0
    parsed = [entry for entry in texts if "text" in entry]
    for entry in texts:
        if "sameAs" in entry:
            print("ok   %-34s same text as %s" % (entry["name"], entry["sameAs"]))
            continue
        if entry.get("sendsNothing"):
            print("--   %-34s sends nothing to SQL Server" % entry["name"])
            continue
        found, ruled = faults(linter, entry["text"])
        if found:
            failed += 1
            print("FAIL %s: %s" % (entry["name"], "; ".join(found)))
            print("     " + entry["text"].replace("\n", "\n     "))
        else:
            note = " [%s: own rule]" % ", ".join(ruled) if ruled else ""
            print("ok   %-34s %s%s" % (entry["name"], opening(entry["text"]), note))

    print("%d of %d texts are valid T-SQL (sqlfluff %s, dialect tsql); %d broken texts rejected; "
          "%.1f s" % (len(parsed) - failed, len(parsed), sqlfluff.__version__, len(BROKEN_TEXTS),
                      time.monotonic() - started))
    return 1 if failed or not parsed else 0


if __name__ == "__main__":
    sys.exit(main())
