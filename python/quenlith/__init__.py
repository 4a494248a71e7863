"""Symbolic modelling of mathematical optimisation problems."""

from . import _quenlith
from ._quenlith import *  # noqa: F401,F403

__version__ = _quenlith.__version__
__all__ = list(_quenlith.__all__)
experimental = _quenlith.experimental
dataset = _quenlith.dataset
