/** The application's version, from package.json when the page is built. */
declare const __APP_VERSION__: string;
/** The maker's web domain, fixed when the page is built. */
declare const __MAKER_DOMAIN__: string;
/** True only in benchmark builds; normal builds drop the code it guards. */
declare const __PAGE_BENCH__: boolean;
