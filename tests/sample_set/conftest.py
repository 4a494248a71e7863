import numpy as np
import pytest

import quenlith as ql


@pytest.fixture
def dense_record():
    return ql.Record({"x": [np.array([1.0, 0.0]), np.array([0.0, 2.0])]}, [1, 2])
