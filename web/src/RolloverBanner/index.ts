export { RolloverBanner, type RolloverBannerProps } from "./RolloverBanner";
