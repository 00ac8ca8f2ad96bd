"""Stages the setup profile's programs and libraries and checks that the
installed system runs on its own; checks that the installer runs on its own.

    stage_setup_files.py IN OUT STAGE BUILD_DIR README STRIP
    stage_setup_files.py --installer KVSETUP CARRIED BUILD_DIR README

Every ELF file the profile IN names is copied into STAGE without debug
information (which names the build folder) and OUT names the copy. Then,
for every installed ELF file: its run path is "$ORIGIN" alone (or none), every library
it needs is installed into the same folder or belongs to a runtime package
that README lists for installing (or one those depend on), and no installed
file holds the path of the build folder.

With --installer: KVSETUP has no run path and needs only libraries of those
packages; every ELF file in the folder CARRIED (the files KVSETUP carries
and runs from one folder) has the run path "$ORIGIN" (or none) and needs
only the carried files or those packages; KVSETUP does not hold the path of
the build folder. Both fail with the list of faults."""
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


def runtime_packages(readme):
    """The packages of README's "apt-get install" lines, with what they depend on."""
    names = set()
    for line in open(readme, encoding="utf-8"):
        m = re.match(r"\s+(?:sudo )?apt-get install (.*)$", line)
        if m:
            names.update(w for w in m.group(1).split() if not w.startswith("-"))
    if not names:
        raise SystemExit(f"{readme} lists no runtime packages (an indented \"apt-get install\" line)")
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


class Checker:
    """Collects the faults of ELF files against the runtime packages."""

    def __init__(self, build_dir, readme):
        self.system = system_libraries()
        self.allowed = runtime_packages(readme)
        self.packages = {}
        self.marker = os.path.realpath(build_dir).encode()
        # Sanitizers record each translation unit's name for their reports;
        # a unity build's translation units lie in the build folder. Those
        # names are labels in reports, never paths the programs open.
        self.unity_names = re.compile(re.escape(self.marker) +
                                      rb"(?:/[^/\x00]+)*/CMakeFiles/[^/\x00]+\.dir/Unity/unity_[0-9]+_cx?x?\.cx?x?\x00")
        self.faults = []

    def check(self, where, path, beside, run_paths=([], ["$ORIGIN"])):
        with open(path, "rb") as data:
            if self.marker in self.unity_names.sub(b"", data.read()):
                self.faults.append(f"{where}: holds the build folder's path")
        if not is_elf(path):
            return
        needed, paths = dynamic(path)
        if paths not in run_paths:
            self.faults.append(f"{where}: run path {paths}, not {' or '.join(str(p) for p in run_paths)}")
        for lib in needed:
            if lib in beside:
                continue
            if lib not in self.system:
                self.faults.append(f"{where}: needs {lib}, which is neither beside it nor on this system")
                continue
            if lib not in self.packages:
                self.packages[lib] = package_of(self.system[lib])
            if not self.packages[lib] & self.allowed:
                self.faults.append(f"{where}: needs {lib} of {sorted(self.packages[lib]) or 'no package'}, "
                                   "which is not a runtime package the README lists")

    def report(self, what):
        if self.faults:
            sys.stderr.write(f"{what} would not run on its own:\n  " + "\n  ".join(sorted(set(self.faults))) + "\n")
            return 1
        return 0


def check_installer(installer, carried, build_dir, readme):
    checker = Checker(build_dir, readme)
    names = set(os.listdir(carried))
    checker.check(os.path.basename(installer), installer, set(), run_paths=([],))
    for name in sorted(names):
        path = os.path.join(carried, name)
        if is_elf(path):
            checker.check(f"{os.path.basename(installer)}: carried {name}", path, names)
    return checker.report("The installer")


def main():
    if sys.argv[1] == "--installer":
        return check_installer(*sys.argv[2:6])
    src, out, stage, build_dir, readme, strip = sys.argv[1:7]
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

    in_folder = {}
    for f in files:
        in_folder.setdefault(f["folder"], set()).add(f["name"])
    checker = Checker(build_dir, readme)
    for f in files:
        where = "\\".join(x for x in f["folder"] if x) + "\\" + f["name"]
        checker.check(where, f["source"], in_folder[f["folder"]])
    if checker.report("The setup archive"):
        return 1
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as o:
        o.write("\n".join(lines))
    os.replace(tmp, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
