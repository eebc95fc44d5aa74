// The page's tests in headless Firefox.
'use strict';
require('./page_tests')('firefox');
