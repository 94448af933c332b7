/** The maker's web domain, set when the page is built. */
export const MAKER_DOMAIN: string = __MAKER_DOMAIN__;

/** The maker's page about this product, opened in the user's browser by the footer link. */
export const PRODUCT_PAGE_ADDRESS = `https://${MAKER_DOMAIN}/tavroovami?utm_source=tavroovami&utm_medium=app`;
