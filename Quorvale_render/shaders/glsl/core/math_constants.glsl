// Circle constants.
const float PI = 3.1415926535897932384626433832795;
const float PI_2 = PI / 2.0;
const float PI_inv = 1.0 / PI;
const float PI_inv_2 = 0.5 / PI;
