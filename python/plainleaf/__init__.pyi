import os
from types import TracebackType
from typing import Iterator, Literal, NamedTuple, Optional, Type, Union

__version__: str

StrOrBytesPath = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
Mode = Literal["auto", "speed", "accuracy"]
Newline = Literal["\r\n", "\n"]
Encoding = Literal["utf-16le", "utf-8", "utf-8-bom", "utf-16be"]

class Error(Exception):
    status: str
    filename: Optional[str]
    def __init__(self, message: str, status: str = ..., filename: Optional[str] = ...) -> None: ...

class BookError(Error): ...

class OutputError(Error, OSError):
    def __init__(self, message: str, status: str = ..., filename: Optional[str] = ...) -> None: ...

class ChaptersLostWarning(UserWarning): ...

class Chapter(NamedTuple):
    index: int
    href: str
    title: str
    text: str

class Metadata(NamedTuple):
    title: Optional[str]
    creator: Optional[str]
    publisher: Optional[str]
    description: Optional[str]
    language: Optional[str]
    identifier: Optional[str]

def convert(
    path: StrOrBytesPath,
    *,
    mode: Mode = "auto",
    book_info: bool = True,
    chapter_titles: bool = False,
    newline: Newline = "\r\n",
    threads: int = 0,
) -> str: ...
def convert_file(
    path: StrOrBytesPath,
    target: StrOrBytesPath,
    *,
    mode: Mode = "auto",
    book_info: bool = True,
    chapter_titles: bool = False,
    encoding: Encoding = "utf-16le",
    newline: Newline = "\r\n",
    threads: int = 0,
) -> int: ...

class Chapters(Iterator[Chapter]):
    def __init__(
        self, path: StrOrBytesPath, *, mode: Mode = "auto", newline: Newline = "\r\n", threads: int = 0
    ) -> None: ...
    def __iter__(self) -> Chapters: ...
    def __next__(self) -> Chapter: ...
    def close(self) -> None: ...
    @property
    def closed(self) -> bool: ...
    def __enter__(self) -> Chapters: ...
    def __exit__(
        self,
        exc_type: Optional[Type[BaseException]],
        exc: Optional[BaseException],
        traceback: Optional[TracebackType],
    ) -> Literal[False]: ...

def chapters(
    path: StrOrBytesPath, *, mode: Mode = "auto", newline: Newline = "\r\n", threads: int = 0
) -> Chapters: ...
def metadata(path: StrOrBytesPath) -> Metadata: ...
