import os
from types import TracebackType
from typing import Iterator, Literal, NamedTuple, Optional, Tuple, Type, Union

__version__: str

StrOrBytesPath = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
Mode = Literal["auto", "speed", "accuracy"]
Newline = Literal["\r\n", "\n"]
Encoding = Literal["utf-16le", "utf-8", "utf-8-bom", "utf-16be", "gb18030", "gbk", "big5"]
Chinese = Literal["s2t", "t2s", "s2tw", "tw2s", "s2twp", "tw2sp", "s2hk", "hk2s", "t2tw", "t2hk"]

CHINESE_CONVERSIONS: Tuple[str, ...]

class Error(Exception):
    status: str
    filename: Optional[str]
    def __init__(self, message: str, status: str = ..., filename: Optional[str] = ...) -> None: ...

class BookError(Error): ...

class OutputError(Error, OSError):
    def __init__(self, message: str, status: str = ..., filename: Optional[str] = ...) -> None: ...

class EncodingError(Error): ...

class ChaptersLostWarning(UserWarning): ...

class CharactersReplacedWarning(UserWarning):
    replaced: int
    def __init__(self, message: str, replaced: int = ...) -> None: ...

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
    chinese: Optional[Chinese] = None,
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
    chinese: Optional[Chinese] = None,
    strict_encoding: bool = False,
) -> int: ...

class Chapters(Iterator[Chapter]):
    def __init__(
        self,
        path: StrOrBytesPath,
        *,
        mode: Mode = "auto",
        newline: Newline = "\r\n",
        threads: int = 0,
        chinese: Optional[Chinese] = None,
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
    path: StrOrBytesPath,
    *,
    mode: Mode = "auto",
    newline: Newline = "\r\n",
    threads: int = 0,
    chinese: Optional[Chinese] = None,
) -> Chapters: ...
def metadata(path: StrOrBytesPath) -> Metadata: ...
