"""Builds the module plainleaf: CMake builds the core, the shared library libplainleaf.so.1 and
the module's compiled half from this repository, nothing downloaded; the library goes into the
package beside the compiled half, which finds it there. See pyproject.toml for the command."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


def project_version():
    found = re.search(r"project\(Plainleaf VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text())
    return found.group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(8, os.cpu_count() or 1)))
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DPLAINLEAF_BUILD_TESTS=OFF", "-DPLAINLEAF_BUILD_APP=OFF",
                        f"-DPython3_EXECUTABLE={sys.executable}", "-DPLAINLEAF_PYTHON_BESIDE_LIBRARY=ON"],
                       check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "plainleaf_python", "--parallel", jobs],
                       check=True)
        module = pathlib.Path(self.get_ext_fullpath(ext.name))
        module.parent.mkdir(parents=True, exist_ok=True)
        built = build / "python" / "plainleaf"
        shutil.copyfile(next(built.glob("_plainleaf*.so")), module)
        shutil.copyfile(build / "libplainleaf.so.1", module.parent / "libplainleaf.so.1")


setup(
    version=project_version(),
    package_dir={"": "python"},
    packages=["plainleaf"],
    package_data={"plainleaf": ["__init__.pyi", "py.typed"]},
    ext_modules=[Extension("plainleaf._plainleaf", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": "build-python"}},
    zip_safe=False,
)
