// The part of a catalogue field descriptor that the form layout reads. Catalogue
// descriptors fit it as they are; tests and other screens may pass plain objects.
import type { TypeChamp } from '../../core/catalogue';

export type { TypeChamp };

export interface ChampDecrit {
  readonly cle: string;
  readonly libelle: string;
  readonly type: TypeChamp;
  readonly obligatoire?: boolean;
  readonly court?: boolean;
  readonly options?: readonly string[];
  readonly auto?: unknown;
}
