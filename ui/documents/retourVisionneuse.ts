// How the shell's back reaches a document viewer on screen: the viewer's backdrop carries
// the marker attribute, and receives the cancelable back event (it cancels it when it closes).
export const ATTRIBUT_VISIONNEUSE = 'data-mavelo-visionneuse';
export const EVENEMENT_RETOUR_VISIONNEUSE = 'mavelo-back-viewer';
