"""Stages the setup profile's programs and libraries and checks that the
installed system runs on its own.

    stage_setup_files.py IN OUT STAGE BUILD_DIR SETUP_SCRIPT STRIP

Every ELF file the profile IN names is copied into STAGE without debug
information (which names the build folder) and OUT names the copy. Then,
for every installed ELF file: its run path is "$ORIGIN" alone (or none), every library
it needs is installed into the same folder or belongs to a package that
SETUP_SCRIPT installs (or one those depend on), and no installed file holds
the path of the build folder. Fails with the list of faults."""
import os
import re
import shutil
import subprocess
import sys

VALUE_OPTIONS = {"--as", "--macro", "--sub", "--link-name", "--associate", "--description", "--title",
                 "--maker", "--setup-id", "--dir-mode", "--notes-file", "--picture", "--stub"}


def is_elf(path):
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


def parse_files(lines):
    """(index of the source line, source, folder key, installed name) per --file."""
    files, i, current = [], 0, None
    while i < len(lines):
        line = lines[i]
        if line == "--file":
            current = {"line": i + 1, "source": lines[i + 1], "macro": "$APPPATH", "sub": "", "as": None}
            files.append(current)
            i += 2
            continue
        if line in VALUE_OPTIONS and i + 1 < len(lines):
            if current is not None and line in ("--as", "--macro", "--sub"):
                current[line[2:]] = lines[i + 1]
            i += 2
            continue
        if line == "--component":
            current = None
            i += 2
            continue
        i += 1
    for f in files:
        f["folder"] = (f["macro"].upper(), f["sub"].strip("\\").upper())
        f["name"] = f["as"] or os.path.basename(f["source"])
    return files


def dynamic(path):
    out = subprocess.run(["readelf", "-d", "-W", path], capture_output=True, text=True, check=True).stdout
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)
    paths = re.findall(r"\((?:RUNPATH|RPATH)\)\s+Library r(?:un)?path: \[([^\]]*)\]", out)
    return needed, paths


def system_libraries():
    """Library name -> path from the dynamic linker's cache (this machine's word size)."""
    out = subprocess.run(["ldconfig", "-p"], capture_output=True, text=True, check=True).stdout
    libs = {}
    for m in re.finditer(r"^\s*(\S+) \(([^)]*)\) => (\S+)$", out, re.M):
        if "x86-64" in m.group(2) or "64bit" in m.group(2) or "AArch64" in m.group(2):
            libs.setdefault(m.group(1), m.group(3))
    return libs


def setup_packages(script):
    text = open(script, encoding="utf-8").read()
    block = re.search(r"packages=\((.*?)\)", text, re.S)
    names = set()
    for line in block.group(1).splitlines():
        names.update(line.split("#")[0].split())
    # The packages they bring: dependencies of installed packages, read locally.
    todo, seen = list(names), set()
    while todo:
        p = todo.pop()
        if p in seen:
            continue
        seen.add(p)
        q = subprocess.run(["dpkg-query", "-W", "-f=${Depends}, ${Pre-Depends}", p], capture_output=True, text=True)
        if q.returncode != 0:
            continue
        for alternatives in q.stdout.split(","):
            for dep in alternatives.split("|"):
                dep = dep.strip().split(" ")[0].split(":")[0]
                if dep:
                    todo.append(dep)
    return seen


def package_of(path):
    real = os.path.realpath(path)
    for candidate in (path, real, re.sub(r"^/usr", "", real), "/usr" + real if not real.startswith("/usr") else real):
        q = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True)
        if q.returncode == 0:
            return {line.split(":")[0] for line in q.stdout.splitlines() if ":" in line}
    return set()


def main():
    src, out, stage, build_dir, setup_script, strip = sys.argv[1:7]
    lines = open(src, encoding="utf-8").read().split("\n")
    files = parse_files(lines)
    os.makedirs(stage, exist_ok=True)
    staged = {}
    for f in files:
        if not os.path.isfile(f["source"]) or not is_elf(f["source"]):
            continue
        source = f["source"]
        if source not in staged:
            target = os.path.join(stage, os.path.basename(source))
            tmp = target + ".tmp"
            subprocess.run([strip, "--strip-debug", "-o", tmp, source], check=True)
            shutil.copymode(source, tmp)
            os.replace(tmp, target)
            staged[source] = target
        f["source"] = staged[source]
        lines[f["line"]] = staged[source]

    faults = []
    in_folder = {}
    for f in files:
        in_folder.setdefault(f["folder"], set()).add(f["name"])
    system = system_libraries()
    allowed = setup_packages(setup_script)
    packages = {}
    marker = os.path.realpath(build_dir).encode()
    for f in files:
        where = "\\".join(x for x in f["folder"] if x) + "\\" + f["name"]
        with open(f["source"], "rb") as data:
            if marker in data.read():
                faults.append(f"{where}: holds the build folder's path")
        if not is_elf(f["source"]):
            continue
        needed, paths = dynamic(f["source"])
        if paths not in ([], ["$ORIGIN"]):
            faults.append(f"{where}: run path {paths}, not $ORIGIN")
        for lib in needed:
            if lib in in_folder[f["folder"]]:
                continue
            if lib not in system:
                faults.append(f"{where}: needs {lib}, which is neither installed beside it nor on this system")
                continue
            if lib not in packages:
                packages[lib] = package_of(system[lib])
            if not packages[lib] & allowed:
                faults.append(f"{where}: needs {lib} of {sorted(packages[lib]) or 'no package'}, "
                              "which scripts/setup.sh does not install")
    if faults:
        sys.stderr.write("The setup archive would not run on its own:\n  " + "\n  ".join(sorted(set(faults))) + "\n")
        return 1
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as o:
        o.write("\n".join(lines))
    os.replace(tmp, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
