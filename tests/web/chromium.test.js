// The page's tests in headless Chromium.
'use strict';
require('./page_tests')('chromium');
